// The unit changes of the namelist export and import and of the report
// page, worked out in decimal
// so that no binary rounding comes between the digits read and the digits
// written.
//
// Export: on the five digits that the bank keeps of a value (as PELDAT
// holds them, .57312E+03), kelvin to degrees Celsius (- 273.15), J to kJ
// (the point moved three places), and the effective heat of combustion
// QF x CHI in kJ, rounded to five significant digits, the half away from
// zero, as the save rounds. Import: a number as the file writes it, degrees
// Celsius to kelvin (+ 273.15), exactly, before the save's rounding; so
// .57312E+03 K is written 299.97 and 299.97 is read .57312E+03 again.
#pragma once

#include <string>

namespace peltori::pelbank {

// A value in degrees Celsius: the bank's five digits of `kelvin` less 273.15.
double CelsiusOfBankValue(double kelvin);

// The bank's five digits of `value` times ten to `power` (-3: J to kJ,
// -6: J to MJ, 0: the value as the bank keeps it).
double BankValueTimesTen(double value, int power);

// The bank's five digits of `value` divided by 1000 (J to kJ).
double KiloOfBankValue(double value);

// The shortest text that reads back as `value`, with the exponent letter E
// ("17.9", "1E-05").
std::string ShortestNumberText(double value);

// QF x CHI on the bank's five digits of each, rounded to five significant
// digits, divided by 1000 (J/kg to kJ/kg).
double EffectiveHeatOfBankValues(double qf, double chi);

// A number as written: the digits, the point after the first `pointAt` of
// them, times ten to `exponent` (as DecimalToDouble takes them).
struct WrittenNumber {
  bool negative = false;
  std::string digits;
  long pointAt = 0;
  long exponent = 0;
};

// `celsius` plus 273.15, exactly; a number too large or too small for a
// double is given back as it stands (plus 273.15 where too small), so that
// its reading tells what is wrong or reads it as 273.15.
WrittenNumber KelvinOfCelsius(const WrittenNumber& celsius);

}  // namespace peltori::pelbank
