#include "recio/fields.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace peltori {

namespace {

void appendAsterisks(std::string& record, int width) {
  record.append(static_cast<size_t>(width), '*');
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The columns of a numeric field without its blanks. With `commaEnds`, a
// comma ends the field early (the integer field's rule) and `taken` is the
// number of columns the field consumes, the comma included.
std::string compactField(std::string_view columns, int& taken, bool commaEnds) {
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

// Powers of ten that a long double of 64 mantissa bits or more holds
// exactly: 10^27 = 2^27 * 5^27, and 5^27 < 2^63.
constexpr int ExactPowersOfTen = 27;
constexpr auto PowersOfTen = [] {
  std::array<long double, ExactPowersOfTen + 1> powers{};
  long double power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The first `digits` significant digits of `magnitude` (a normal double),
// rounded half away from zero, and the power of ten of the first, when
// long double arithmetic settles them beyond doubt; false otherwise.
//
// magnitude * 10^k, with 10^k exact, is one rounding away from the exact
// product: off by at most 2^-64 of it, below 6e-11 for the nine digits or
// fewer taken here. So unless the fraction of the scaled value lies within
// 1e-9 of a half, it falls on the same side of the half as the exact one.
// Near a whole number the two may lie on either side of it, but both round
// to that whole number.
bool roundedDigits(double magnitude, int digits, std::uint64_t& rounded, long& exponent) {
  if constexpr (std::numeric_limits<long double>::digits < 64) return false;
  if (digits > 9 || magnitude < DBL_MIN) return false;
  int binaryExponent = 0;
  std::frexp(magnitude, &binaryExponent);  // 2^(b-1) <= magnitude < 2^b
  long e = static_cast<long>(std::floor((binaryExponent - 1) * 0.30102999566398120)) + 1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    long k = digits - e;  // magnitude * 10^k should have `digits` whole digits
    if (k > ExactPowersOfTen || k < -ExactPowersOfTen) return false;
    long double scaled = k >= 0 ? magnitude * PowersOfTen[static_cast<size_t>(k)]
                                : magnitude / PowersOfTen[static_cast<size_t>(-k)];
    if (scaled >= PowersOfTen[static_cast<size_t>(digits)]) {
      ++e;
      continue;
    }
    if (scaled < PowersOfTen[static_cast<size_t>(digits - 1)]) {
      --e;
      continue;
    }
    long double whole = std::floor(scaled);
    long double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5L) < 1e-9L) return false;
    rounded = static_cast<std::uint64_t>(whole) + (fraction > 0.5L ? 1 : 0);
    exponent = e;
    if (rounded == static_cast<std::uint64_t>(PowersOfTen[static_cast<size_t>(digits)])) {
      rounded /= 10;  // .99999x carried into a new digit
      ++exponent;
    }
    return true;
  }
  return false;
}

}  // namespace

void writeCharField(std::string& record, int width, std::string_view item) {
  auto w = static_cast<size_t>(width);
  if (w > item.size()) {
    record.append(w - item.size(), ' ');
    record.append(item);
  } else {
    record.append(item.substr(0, w));
  }
}

void writeIntegerField(std::string& record, int width, std::int32_t value) {
  char digits[16];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  auto length = static_cast<int>(end - digits);
  if (length > width) {
    appendAsterisks(record, width);
    return;
  }
  record.append(static_cast<size_t>(width - length), ' ');
  record.append(digits, end);
}

void writeExponentField(std::string& record, int width, int digits, double value) {
  if (!std::isfinite(value) || digits < 1 || digits > 30) {
    appendAsterisks(record, width);
    return;
  }
  bool negative = value < 0;
  double magnitude = std::fabs(value);

  // The mantissa digits 0.D1D2...Dd and the exponent e.
  char mantissa[32];
  long exponent = 0;
  std::uint64_t rounded = 0;
  if (magnitude == 0) {
    std::fill(mantissa, mantissa + digits, '0');
  } else if (roundedDigits(magnitude, digits, rounded, exponent)) {
    for (int i = digits - 1; i >= 0; --i, rounded /= 10)
      mantissa[i] = static_cast<char>('0' + rounded % 10);
  } else {
    // The significant digits of the magnitude in scientific form with
    // `precision` digits after the point, correctly rounded from the exact
    // binary value, and the power of ten of the first one.
    char text[800];
    auto expand = [&](int precision) {
      auto [end, ec] = std::to_chars(text, text + sizeof text, magnitude,
                                     std::chars_format::scientific, precision);
      // text is D.DDDD...e±X: the first digit moves next to the others.
      std::string_view form(text, static_cast<size_t>(end - text));
      size_t ePos = form.find('e');
      long scientificExponent = 0;
      std::from_chars(form.data() + ePos + 1 + (form[ePos + 1] == '+'), end, scientificExponent);
      exponent = scientificExponent + 1;
      text[1] = text[0];
      return std::string_view(text + 1, ePos - 1);
    };
    // Rounding is decided by the digits after the d-th: a half or more of
    // the d-th digit's unit rounds away from zero. Seventeen significant
    // digits lie within half a unit of their last digit from the exact
    // value, so they decide it alike unless the digits after the d-th read
    // 5000... or 4999..., a half or next to it. Only then, or for more
    // digits than that form holds, is the exact decimal expansion written
    // out: a double has at most 767 significant digits, so at precision 770
    // nothing is rounded and the digit after the d-th decides alone.
    std::string_view significant;
    if (digits <= 15) {
      significant = expand(16);
      std::string_view rest = significant.substr(static_cast<size_t>(digits));
      bool nearHalf =
          (rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string_view::npos) ||
          (rest[0] == '4' && rest.find_first_not_of('9', 1) == std::string_view::npos);
      if (nearHalf) significant = {};
    }
    if (significant.empty()) significant = expand(770);
    std::copy_n(significant.begin(), digits, mantissa);
    if (significant[static_cast<size_t>(digits)] >= '5') {
      int i = digits - 1;
      while (i >= 0 && mantissa[i] == '9') mantissa[i--] = '0';
      if (i >= 0) {
        ++mantissa[i];
      } else {
        mantissa[0] = '1';  // .99999x carried into a new digit
        ++exponent;
      }
    }
  }

  std::string exponentPart;
  char sign = exponent < 0 ? '-' : '+';
  long absExponent = exponent < 0 ? -exponent : exponent;
  if (absExponent <= 99) {
    exponentPart = {'E', sign, static_cast<char>('0' + absExponent / 10),
                    static_cast<char>('0' + absExponent % 10)};
  } else if (absExponent <= 999) {
    exponentPart = {sign, static_cast<char>('0' + absExponent / 100),
                    static_cast<char>('0' + absExponent / 10 % 10),
                    static_cast<char>('0' + absExponent % 10)};
  } else {
    appendAsterisks(record, width);
    return;
  }

  int needed = (negative ? 1 : 0) + digits + 1 + 4;
  if (needed > width) {
    appendAsterisks(record, width);
    return;
  }
  int free = width - needed;
  bool leadingZero = free >= 1;
  if (leadingZero) --free;
  record.append(static_cast<size_t>(free), ' ');
  if (negative) record.push_back('-');
  if (leadingZero) record.push_back('0');
  record.push_back('.');
  record.append(mantissa, static_cast<size_t>(digits));
  record.append(exponentPart);
}

void readCharField(std::string_view columns, std::span<char> item) {
  size_t w = columns.size();
  size_t length = item.size();
  if (w <= length) {
    std::copy(columns.begin(), columns.end(), item.begin());
    std::fill(item.begin() + static_cast<std::ptrdiff_t>(w), item.end(), ' ');
  } else {
    std::copy(columns.end() - static_cast<std::ptrdiff_t>(length), columns.end(), item.begin());
  }
}

FieldRead readIntegerField(std::string_view columns, std::int32_t& value) {
  FieldRead result;
  std::string text = compactField(columns, result.taken, true);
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
    if (!isDigit(text[j])) return {IoFailure::InvalidCharacter, result.taken};
  std::string_view digits(text);
  digits.remove_prefix(i);
  std::int32_t parsed = 0;
  IoFailure failure =
      decimalToInteger(negative, digits, static_cast<long>(digits.size()), 0, parsed);
  if (failure != IoFailure::None) return {failure, result.taken};
  value = parsed;
  return result;
}

FieldRead readExponentField(std::string_view columns, int fractionDigits, double& value) {
  FieldRead result;
  std::string text = compactField(columns, result.taken, false);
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
    if (isDigit(c)) {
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
      if (!isDigit(text[i])) return invalid;
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (exponentNegative) exponent = -exponent;
  }
  double parsed = 0;
  IoFailure failure = decimalToDouble(negative, digits, pointAt, exponent, parsed);
  if (failure != IoFailure::None) return {failure, result.taken};
  value = parsed;
  return result;
}

IoFailure decimalToDouble(bool negative, std::string_view digits, long pointAt, long exponent,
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

IoFailure decimalToInteger(bool negative, std::string_view digits, long pointAt, long exponent,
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
