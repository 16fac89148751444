#include "pelbank/formats/namelist_decimal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

#include "bank/bank_files.h"

namespace peltori::pelbank {

namespace {

// Mantissa times ten to `scale`.
struct Decimal {
  long long mantissa = 0;
  long scale = 0;
};

// The five digits that the bank keeps of `value`, as PELDAT holds them.
Decimal BankDigits(double value) {
  // ".17900E+08", "-.5000E+00", ".99999+305": a point, digits, an exponent.
  std::string text = ValueFieldText(value);
  size_t point = text.find('.');
  // The search starts after the point, so a leading minus is not taken for the exponent's sign.
  size_t end = text.find_first_of("E+-", point + 1);
  Decimal d;
  for (size_t i = point + 1; i < end; ++i) d.mantissa = d.mantissa * 10 + (text[i] - '0');
  if (text[0] == '-') d.mantissa = -d.mantissa;
  // In ".99999+305" there is no E, and the exponent begins at its sign.
  size_t exponent = text[end] == 'E' ? end + 1 : end;
  // The point stands before the digits, so their count comes off the exponent: .17900E+08 is 17900
  // with scale 8 - 5 = 3.
  d.scale = std::stol(text.substr(exponent)) - static_cast<long>(end - point - 1);
  return d;
}

double ToDouble(const Decimal& d) {
  std::string text = std::to_string(d.mantissa) + "E" + std::to_string(d.scale);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

constexpr long long Tens[] = {1,           10,           100,           1000,          10000,
                              100000,      1000000,      10000000,      100000000,     1000000000,
                              10000000000, 100000000000, 1000000000000, 10000000000000};
// The last index of Tens. A five-digit mantissa times ten to 13 stays below 10^18, so the products
// and their difference fit a long long.
constexpr long MaxTen = 13;

// 273.15 as 27315 times ten to -2.
constexpr long long Ice = 27315;
constexpr long IceScale = -2;

// Decimal strings of digits, most significant first, without a sign.
bool Below(const std::string& a, const std::string& b) {
  // Without leading zeros the longer string is the greater number, and strings of equal length
  // compare as text.
  size_t na = a.find_first_not_of('0'), nb = b.find_first_not_of('0');
  std::string_view x = na == std::string::npos ? "" : std::string_view(a).substr(na);
  std::string_view y = nb == std::string::npos ? "" : std::string_view(b).substr(nb);
  return x.size() != y.size() ? x.size() < y.size() : x < y;
}

std::string Sum(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  // A carry left after the last digits adds one more: 95 + 7 gives 102.
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int d = carry;
    if (i < a.size()) d += a[a.size() - 1 - i] - '0';
    if (i < b.size()) d += b[b.size() - 1 - i] - '0';
    out.push_back(static_cast<char>('0' + d % 10));
    carry = d / 10;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// a - b, with a not below b.
std::string Difference(const std::string& a, const std::string& b) {
  std::string out;
  int borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Past the end of `b` its digits count as 0. The result keeps the length of `a`, leading zeros
    // included: 300 - 299 gives 001.
    int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = d < 0;
    out.push_back(static_cast<char>('0' + (d + 10) % 10));
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

double CelsiusOfBankValue(double kelvin) {
  Decimal d = BankDigits(kelvin);
  // Both at the smaller scale, when that keeps the mantissa within 64 bits.
  long scale = std::min(d.scale, IceScale);
  long up = d.scale - scale, iceUp = IceScale - scale;
  if (up > MaxTen || iceUp > MaxTen) return kelvin - 273.15;  // one is lost in the other
  // 1200 K is 12000 at scale -1; at scale -2 that is 120000 - 27315 = 92685, read as 926.85.
  return ToDouble({d.mantissa * Tens[up] - Ice * Tens[iceUp], scale});
}

double BankValueTimesTen(double value, int power) {
  Decimal d = BankDigits(value);
  // Only the scale moves, so the five digits come through unchanged.
  d.scale += power;
  return ToDouble(d);
}

double KiloOfBankValue(double value) { return BankValueTimesTen(value, -3); }

std::string ShortestNumberText(double value) {
  std::array<char, 32> buffer{};
  // The shortest form of a double takes at most 24 characters, so 32 are enough.
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), result.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

double EffectiveHeatOfBankValues(double qf, double chi) {
  Decimal a = BankDigits(qf), b = BankDigits(chi);
  // Magnitudes only: the half added below would round a negative product towards zero. The sign is
  // put back at the end.
  long long product = std::llabs(a.mantissa) * std::llabs(b.mantissa);  // below 10^10
  long scale = a.scale + b.scale;
  int digits = 0;
  for (long long p = product; p > 0; p /= 10) ++digits;
  // 17900 (scale 3) times 70000 (scale -5) is 1253000000, ten digits at scale -2. Dividing by 10^5
  // leaves 12530 at scale 3, and the change to kJ makes it 12530.
  if (digits > 5) {
    long long ten = Tens[digits - 5];
    product = (product + ten / 2) / ten;  // the half away from zero
    scale += digits - 5;
  }
  bool negative = (a.mantissa < 0) != (b.mantissa < 0);
  return ToDouble({negative ? -product : product, scale - 3});
}

WrittenNumber KelvinOfCelsius(const WrittenNumber& celsius) {
  WrittenNumber ice{false, "27315", 3, 0};
  size_t first = celsius.digits.find_first_not_of('0');
  if (first == std::string::npos) return ice;
  std::string significant = celsius.digits.substr(first);
  // The value is 0.significant times ten to `leading`; DecimalToDouble
  // reads nothing beyond 400 either way.
  long leading = celsius.pointAt - static_cast<long>(first) + celsius.exponent;
  if (leading > 400) return celsius;
  if (leading < -400) return ice;
  // 20.5 has digits 205 and scale -1. At the common scale -2 it is 2050, and 2050 + 27315 = 29365,
  // which is 293.65 K.
  long scale = leading - static_cast<long>(significant.size());
  long common = std::min(scale, IceScale);
  std::string value = significant + std::string(static_cast<size_t>(scale - common), '0');
  std::string melt = std::to_string(Ice) + std::string(static_cast<size_t>(IceScale - common), '0');
  WrittenNumber kelvin;
  if (!celsius.negative) {
    // Difference needs the greater number first, so Below picks the order: -20.5 gives 27315 -
    // 2050 = 25265 (252.65 K), while -300 gives 30000 - 27315 with a minus sign (-26.85).
    kelvin.digits = Sum(value, melt);
  } else if (Below(value, melt)) {
    kelvin.digits = Difference(melt, value);
  } else {
    kelvin.digits = Difference(value, melt);
    kelvin.negative = true;
  }
  // The point goes behind the last digit, so the exponent alone carries the scale.
  kelvin.pointAt = static_cast<long>(kelvin.digits.size());
  kelvin.exponent = common;
  return kelvin;
}

}  // namespace peltori::pelbank
