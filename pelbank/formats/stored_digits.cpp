#include "pelbank/formats/stored_digits.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "bank/bank_files.h"

namespace peltori::pelbank {

namespace {

// The five digits that the bank keeps of `value` (as PELDAT holds them),
// as mantissa times ten to `scale`.
struct Decimal {
  long long mantissa = 0;
  long scale = 0;
};

Decimal BankDigits(double value) {
  // ".17900E+08", "-.5000E+00", ".99999+305": a point, digits, an exponent.
  std::string text = ValueFieldText(value);
  size_t point = text.find('.');
  size_t end = text.find_first_of("E+-", point + 1);
  Decimal d;
  for (size_t i = point + 1; i < end; ++i) d.mantissa = d.mantissa * 10 + (text[i] - '0');
  if (text[0] == '-') d.mantissa = -d.mantissa;
  size_t exponent = text[end] == 'E' ? end + 1 : end;
  d.scale = std::stol(text.substr(exponent)) - static_cast<long>(end - point - 1);
  return d;
}

double ToDouble(const Decimal& d) {
  std::string text = std::to_string(d.mantissa) + "E" + std::to_string(d.scale);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

double StoredDigitsTimesTen(double value, int power) {
  Decimal d = BankDigits(value);
  d.scale += power;
  return ToDouble(d);
}

double StoredKelvinAsCelsius(double value) {
  Decimal d = BankDigits(value);
  // 273.15 is 27315 times ten to -2; both at the smaller scale, when that
  // keeps the mantissa within 64 bits.
  constexpr long long Ice = 27315;
  long scale = std::min(d.scale, -2L);
  long up = d.scale - scale, iceUp = -2 - scale;
  if (up > 13 || iceUp > 13) return value - 273.15;  // 273.15 is lost in the value, or it in 273.15
  std::array<long long, 14> tens{1};
  for (size_t i = 1; i < tens.size(); ++i) tens[i] = tens[i - 1] * 10;
  return ToDouble(
      {d.mantissa * tens[static_cast<size_t>(up)] - Ice * tens[static_cast<size_t>(iceUp)], scale});
}

std::string ShortestNumberText(double value) {
  std::array<char, 32> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), result.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

}  // namespace peltori::pelbank
