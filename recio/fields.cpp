#include "recio/fields.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace peltori {

namespace {

char* PutAsterisks(char* at, int width) { return std::fill_n(at, width, '*'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The columns of a numeric field without its blanks. With `commaEnds`, a
// comma ends the field early (the integer field's rule) and `taken` is the
// number of columns the field consumes, the comma included.
std::string CompactField(std::string_view columns, int& taken, bool commaEnds) {
  std::string text;
  taken = static_cast<int>(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    char c = columns[i];
    if (c == ',' && commaEnds) {
      taken = static_cast<int>(i + 1);
      break;
    }
    if (c != ' ') text.push_back(c);
  }
  return text;
}

// E w.d output as its rule reads: the value as 0.D1D2...Dd times ten to the
// power e, rounded (RoundedDigits), then laid out in the field
// (LayOutExponentField).

// The most digits an E field shows; more is a fault of the layout.
constexpr int MaxExponentDigits = 30;

// 0.D1D2...Dd times ten to the power `exponent`, D1 not 0 unless the value
// is 0.
struct ExponentDigits {
  char digits[MaxExponentDigits];
  long exponent = 0;
};

// The exact binary value of a finite double that is not 0: significand
// times two to the power `exponent`.
struct BinaryValue {
  std::uint64_t significand = 0;
  int exponent = 0;
};

BinaryValue BinaryValueOf(double magnitude) {
  auto bits = std::bit_cast<std::uint64_t>(magnitude);
  auto biased = static_cast<int>(bits >> 52 & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0) return {fraction, -1074};  // below the normal range
  return {fraction | std::uint64_t{1} << 52, biased - 1075};
}

using Wide = unsigned __int128;

// The bits a number needs.
int BitLength(Wide x) {
  auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  auto low = static_cast<std::uint64_t>(x);
  return low == 0 ? 0 : 64 - __builtin_clzll(low);
}

// "00" to "99", two digits at a time.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The most digits IntegerDigits gives: one more, 10^19, still fits a 64-bit
// integer.
constexpr int MostIntegerDigits = 18;

// 10^0 to 10^38, every power of ten below 2^128.
constexpr int WidePowers = 39;
constexpr auto PowersOfTen = [] {
  std::array<Wide, WidePowers> powers{};
  Wide power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The digits of `magnitude` (finite, not 0) rounded half away from zero,
// found in integers where its value scaled to `digits` whole digits is a
// quotient of two numbers below 2^123; false otherwise.
//
// magnitude * 10^k = significand * 2^q * 10^k = a / b, with the powers of
// 2 and of 10 put above or below the line by their signs, so that a and b
// are whole. The whole digits are a / b cut toward zero; the remainder r
// rounds them up when 2r >= b. No rounding happens anywhere else.
bool IntegerDigits(double magnitude, int digits, ExponentDigits& out) {
  if (digits > MostIntegerDigits) return false;
  BinaryValue v = BinaryValueOf(magnitude);
  int bits = BitLength(v.significand);
  // 2^(binary - 1) <= magnitude < 2^binary, so 10^(e - 1) <= magnitude <
  // 10^(e + 1) for this e: the scaled value has `digits` whole digits or
  // one more.
  int binary = bits + v.exponent;
  long e = (static_cast<long>(binary - 1) * 78913 >> 18) + 1;  // 78913 / 2^18: log10(2)
  long k = digits - e;
  if (k >= WidePowers || -k >= WidePowers) return false;
  Wide ten = PowersOfTen[static_cast<size_t>(k >= 0 ? k : -k)];
  int up = v.exponent > 0 ? v.exponent : 0;
  int down = v.exponent < 0 ? -v.exponent : 0;
  // Room for b times ten below, when the scaled value has a digit too many.
  if (bits + (k >= 0 ? BitLength(ten) : 0) + up > 123) return false;
  if ((k < 0 ? BitLength(ten) : 1) + down > 123) return false;
  Wide a = (k >= 0 ? Wide{v.significand} * ten : Wide{v.significand}) << up;
  Wide b = (k < 0 ? ten : Wide{1}) << down;
  // a / b = (a / 2^down) / 10^-k, each division cut toward zero; a shift
  // alone where k is not negative.
  Wide shifted = a >> down;
  if (k < 0)
    shifted = shifted >> 64 == 0 && ten >> 64 == 0
                  ? static_cast<std::uint64_t>(shifted) / static_cast<std::uint64_t>(ten)
                  : shifted / ten;
  // At most digits + 1 whole digits: below 10^19.
  auto whole = static_cast<std::uint64_t>(shifted);
  Wide rest = a - Wide{whole} * b;
  auto limit = static_cast<std::uint64_t>(PowersOfTen[static_cast<size_t>(digits)]);
  if (whole >= limit) {
    // One digit too many: a / (10 b) instead.
    rest += Wide{whole % 10} * b;
    whole /= 10;
    b *= 10;
    ++e;
  }
  if (whole < limit / 10) return false;  // not met: see above
  if (2 * rest >= b) ++whole;
  if (whole == limit) {
    whole /= 10;  // .99999x carried into a new digit
    ++e;
  }
  out.exponent = e;
  int i = digits;
  for (; i >= 2; i -= 2, whole /= 100)
    std::memcpy(out.digits + i - 2, DigitPairs + 2 * (whole % 100), 2);
  if (i == 1) out.digits[0] = static_cast<char>('0' + whole);
  return true;
}

// The first `digits` significant digits of a magnitude that is not 0,
// rounded half away from zero on its exact binary value: a half or more of
// the last digit's unit rounds up.
//
// Integers settle every value of everyday size at once (IntegerDigits).
// The others are written out in full: a double has at most 767 significant
// digits, so at precision 770 to_chars rounds nothing and the digit after
// the d-th decides alone.
void RoundedDigits(double magnitude, int digits, ExponentDigits& out) {
  if (IntegerDigits(magnitude, digits, out)) return;
  char text[800];
  auto [end, ec] =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 770);
  // text is D.DDDD...e±X: the first digit moves next to the others.
  std::string_view form(text, static_cast<size_t>(end - text));
  size_t ePos = form.find('e');
  long scientificExponent = 0;
  std::from_chars(form.data() + ePos + 1 + (form[ePos + 1] == '+'), end, scientificExponent);
  out.exponent = scientificExponent + 1;
  text[1] = text[0];
  std::string_view significant(text + 1, ePos - 1);

  std::copy_n(significant.begin(), digits, out.digits);
  if (significant[static_cast<size_t>(digits)] >= '5') {
    int i = digits - 1;
    while (i >= 0 && out.digits[i] == '9') out.digits[i--] = '0';
    if (i >= 0) {
      ++out.digits[i];
    } else {
      out.digits[0] = '1';  // .99999x carried into a new digit
      ++out.exponent;
    }
  }
}

// Sign, a 0 before the point when a column is free for it, the point, the
// digits and the exponent part (E, sign and two digits; for an exponent of
// three digits the sign and the digits without the letter), right-aligned
// in `width` columns at `at`; asterisks when they do not fit.
char* LayOutExponentField(char* at, int width, int digits, bool negative,
                          const ExponentDigits& value) {
  long e = value.exponent;
  char sign = e < 0 ? '-' : '+';
  long magnitude = e < 0 ? -e : e;
  char exponentPart[4];
  if (magnitude <= 99) {
    exponentPart[0] = 'E';
    exponentPart[1] = sign;
  } else if (magnitude <= 999) {
    exponentPart[0] = sign;
    exponentPart[1] = static_cast<char>('0' + magnitude / 100);
  } else {
    return PutAsterisks(at, width);
  }
  exponentPart[2] = static_cast<char>('0' + magnitude / 10 % 10);
  exponentPart[3] = static_cast<char>('0' + magnitude % 10);

  int needed = (negative ? 1 : 0) + digits + 1 + 4;
  if (needed > width) return PutAsterisks(at, width);
  int free = width - needed;
  bool leadingZero = free >= 1;
  if (leadingZero) --free;
  at = PutBlanks(at, static_cast<size_t>(free));
  if (negative) *at++ = '-';
  if (leadingZero) *at++ = '0';
  *at++ = '.';
  at = PutChars(at, value.digits, static_cast<size_t>(digits));
  return std::copy_n(exponentPart, sizeof exponentPart, at);
}

// A field written through its Put form into `width` new characters of `record`.
template <typename Put>
void AppendField(std::string& record, int width, Put put) {
  size_t start = record.size();
  record.resize(start + static_cast<size_t>(width));
  put(record.data() + start);
}

}  // namespace

char* PutCharField(char* at, int width, std::string_view item) {
  auto w = static_cast<size_t>(width);
  if (w > item.size()) {
    at = PutBlanks(at, w - item.size());
    return PutChars(at, item.data(), item.size());
  }
  return PutChars(at, item.data(), w);
}

char* PutIntegerField(char* at, int width, std::int32_t value) {
  // A number of up to three digits, as the screens show the item and
  // material numbers: laid out from the right in place.
  if (value >= 0 && value <= 999 && width >= 3) {
    char* end = PutBlanks(at, static_cast<size_t>(width - 3)) + 3;
    auto v = static_cast<unsigned>(value);
    unsigned hundreds = v / 100;
    std::memcpy(end - 2, DigitPairs + 2 * (v - 100 * hundreds), 2);
    if (v < 10) end[-2] = ' ';
    end[-3] = hundreds != 0 ? static_cast<char>('0' + hundreds) : ' ';
    return end;
  }
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  auto length = static_cast<int>(end - digits);
  if (length > width) return PutAsterisks(at, width);
  at = PutBlanks(at, static_cast<size_t>(width - length));
  // A plain copy: PutChars's runs of up to 32 would make an optimising
  // compiler see a read past `digits` (-Warray-bounds), though the digits
  // are at most 11.
  std::memcpy(at, digits, static_cast<size_t>(length));
  return at + length;
}

char* PutExponentField(char* at, int width, int digits, double value) {
  // A value that is no number has no digits to show.
  if (!std::isfinite(value) || digits < 1 || digits > MaxExponentDigits)
    return PutAsterisks(at, width);
  double magnitude = std::fabs(value);
  ExponentDigits shown;
  if (magnitude == 0)
    std::fill_n(shown.digits, digits, '0');  // exponent 0
  else
    RoundedDigits(magnitude, digits, shown);
  return LayOutExponentField(at, width, digits, value < 0, shown);
}

void WriteCharField(std::string& record, int width, std::string_view item) {
  AppendField(record, width, [&](char* at) { PutCharField(at, width, item); });
}

void WriteIntegerField(std::string& record, int width, std::int32_t value) {
  AppendField(record, width, [&](char* at) { PutIntegerField(at, width, value); });
}

void WriteExponentField(std::string& record, int width, int digits, double value) {
  AppendField(record, width, [&](char* at) { PutExponentField(at, width, digits, value); });
}

void ReadCharField(std::string_view columns, std::span<char> item) {
  size_t w = columns.size();
  size_t length = item.size();
  if (w <= length) {
    std::copy(columns.begin(), columns.end(), item.begin());
    std::fill(item.begin() + static_cast<std::ptrdiff_t>(w), item.end(), ' ');
  } else {
    std::copy(columns.end() - static_cast<std::ptrdiff_t>(length), columns.end(), item.begin());
  }
}

FieldRead ReadIntegerField(std::string_view columns, std::int32_t& value) {
  FieldRead result;
  std::string text = CompactField(columns, result.taken, true);
  if (text.empty()) {
    value = 0;
    return result;
  }
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return {IoFailure::InvalidCharacter, result.taken};
  for (size_t j = i; j < text.size(); ++j)
    if (!IsDigit(text[j])) return {IoFailure::InvalidCharacter, result.taken};
  std::string_view digits(text);
  digits.remove_prefix(i);
  std::int32_t parsed = 0;
  IoFailure failure =
      DecimalToInteger(negative, digits, static_cast<long>(digits.size()), 0, parsed);
  if (failure != IoFailure::None) return {failure, result.taken};
  value = parsed;
  return result;
}

bool ReadWrittenExponentField(std::string_view columns, double& value) {
  // Every power of ten up to 10^22 is a double, and so is every whole number
  // of 15 digits: one multiplication or division, rounded once, gives the
  // nearest double to m * 10^p.
  constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr size_t MostDigits = 15;
  const char* at = columns.data();
  const char* end = at + columns.size();
  while (at != end && *at == ' ') ++at;
  if (end - at < 6) return false;  // ".DE+XX" at the least
  bool negative = *at == '-';
  if (negative) ++at;
  if (*at == '0') ++at;
  if (*at != '.') return false;
  // The digits, then exactly "E", a sign and two digits.
  const char* digits = ++at;
  if (end - digits < 5) return false;
  const char* exponentAt = end - 4;
  size_t count = static_cast<size_t>(exponentAt - digits);
  if (count == 0 || count > MostDigits || exponentAt[0] != 'E' ||
      (exponentAt[1] != '+' && exponentAt[1] != '-') || !IsDigit(exponentAt[2]) ||
      !IsDigit(exponentAt[3]))
    return false;
  std::uint64_t mantissa = 0;
  for (const char* d = digits; d != exponentAt; ++d) {
    if (!IsDigit(*d)) return false;
    mantissa = mantissa * 10 + static_cast<std::uint64_t>(*d - '0');
  }
  int exponent = (exponentAt[2] - '0') * 10 + (exponentAt[3] - '0');
  if (exponentAt[1] == '-') exponent = -exponent;
  int power = exponent - static_cast<int>(count);  // value = mantissa * 10^power
  if (power > 22 || power < -22) return false;
  double magnitude = static_cast<double>(mantissa);
  magnitude = power >= 0 ? magnitude * Powers[power] : magnitude / Powers[-power];
  value = negative && mantissa != 0 ? -magnitude : magnitude;  // a -0 is plain zero
  return true;
}

FieldRead ReadExponentField(std::string_view columns, int fractionDigits, double& value) {
  if (ReadWrittenExponentField(columns, value))
    return {IoFailure::None, static_cast<int>(columns.size())};
  return ReadAnyExponentField(columns, fractionDigits, value);
}

FieldRead ReadAnyExponentField(std::string_view columns, int fractionDigits, double& value) {
  FieldRead result;
  std::string text = CompactField(columns, result.taken, false);
  if (text.empty()) {
    value = 0;
    return result;
  }
  const FieldRead invalid{IoFailure::InvalidCharacter, result.taken};
  size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';

  std::string digits;
  long pointAt = -1;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (IsDigit(c)) {
      digits.push_back(c);
    } else if (c == '.' && pointAt < 0) {
      pointAt = static_cast<long>(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return invalid;  // a lone sign, a lone point, or no number at all
  if (pointAt < 0) pointAt = static_cast<long>(digits.size()) - fractionDigits;

  long exponent = 0;
  if (i < text.size()) {
    char c = text[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
      ++i;
    else if (c != '+' && c != '-')
      return invalid;
    bool exponentNegative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponentNegative = text[i++] == '-';
    if (i == text.size()) return invalid;  // an exponent with no digits
    for (; i < text.size(); ++i) {
      if (!IsDigit(text[i])) return invalid;
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponentNegative) exponent = -exponent;
  }
  double parsed = 0;
  IoFailure failure = DecimalToDouble(negative, digits, pointAt, exponent, parsed);
  if (failure != IoFailure::None) return {failure, result.taken};
  value = parsed;
  return result;
}

IoFailure DecimalToDouble(bool negative, std::string_view digits, long pointAt, long exponent,
                          double& value) {
  size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) {
    value = 0;  // a typed -0 is plain zero
    return IoFailure::None;
  }
  std::string_view significant = digits.substr(first);
  // value = 0.significant * 10^(pointAt - first + exponent)
  long leading = pointAt - static_cast<long>(first) + exponent;
  if (leading > 400) return IoFailure::ArithmeticOverflow;
  if (leading < -400) return IoFailure::ArithmeticUnderflow;
  std::string text(significant);
  text.push_back('e');
  char buffer[24];
  auto [end, ec0] = std::to_chars(buffer, buffer + sizeof buffer,
                                  leading - static_cast<long>(significant.size()));
  text.append(buffer, end);
  double parsed = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (ec == std::errc::result_out_of_range)
    return leading > 0 ? IoFailure::ArithmeticOverflow : IoFailure::ArithmeticUnderflow;
  if (ec != std::errc() || std::isinf(parsed)) return IoFailure::ArithmeticOverflow;
  if (parsed < DBL_MIN) return IoFailure::ArithmeticUnderflow;
  value = negative ? -parsed : parsed;
  return IoFailure::None;
}

IoFailure DecimalToInteger(bool negative, std::string_view digits, long pointAt, long exponent,
                           std::int32_t& value) {
  // The integer part is the digits before the point once the exponent has
  // moved it; the digits after it are cut off.
  long integerDigits = pointAt + exponent;
  size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos || static_cast<long>(first) >= integerDigits) {
    value = 0;
    return IoFailure::None;
  }
  if (integerDigits - static_cast<long>(first) > 10) return IoFailure::ArithmeticOverflow;
  long long magnitude = 0;
  for (long i = static_cast<long>(first); i < integerDigits; ++i) {
    int digit = i < static_cast<long>(digits.size()) ? digits[static_cast<size_t>(i)] - '0' : 0;
    magnitude = magnitude * 10 + digit;
  }
  long long signedValue = negative ? -magnitude : magnitude;
  if (signedValue < std::numeric_limits<std::int32_t>::min() ||
      signedValue > std::numeric_limits<std::int32_t>::max())
    return IoFailure::ArithmeticOverflow;
  value = static_cast<std::int32_t>(signedValue);
  return IoFailure::None;
}

}  // namespace peltori
