// A value of the bank in another unit, worked out on the five significant
// digits that PELDAT keeps of it, so that the digits come out as they read:
// .17900E+08 J/kg is 17.9 MJ/kg and 17900 kJ/kg, .57315E+03 K is 300 C,
// where the double arithmetic of the value would leave 299.99999999999994.
// The text of such a value is the shortest that reads back as the same
// double, with the exponent letter E.
#pragma once

#include <string>

namespace peltori::pelbank {

// The stored digits of `value` times ten to `power`.
double StoredDigitsTimesTen(double value, int power);

// A temperature stored in kelvin, in degrees Celsius: the stored digits
// less 273.15, in decimal.
double StoredKelvinAsCelsius(double value);

// The shortest text that reads back as `value` ("17.9", "1E-05").
std::string ShortestNumberText(double value);

}  // namespace peltori::pelbank
