// E w.d fields: the exponent form of every value the bank and the screen
// show, and the same form read back from a file.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "recio/fields.h"

namespace peltori {
namespace {

struct ExponentCase {
  double value;
  const char* written;
};

TEST(ExponentFieldOutput, WritesFiveSignificantDigitsRoundedHalfAwayFromZero) {
  // clang-format off
  const ExponentCase cases[] = {
      {0.0, ".00000E+00"},       {1.0, ".10000E+01"},        {0.5, ".50000E+00"},
      {12345.678, ".12346E+05"}, {12344.5, ".12345E+05"},    {1.5e7, ".15000E+08"},
      {2.5e-3, ".25000E-02"},    {1e150, ".10000+151"},      {1e-120, ".10000-119"},
      {0.999996, ".10000E+01"},  {99999.5, ".10000E+06"},    {-0.0123, "**********"},
      {-2.5e-3, "**********"},   {-0.0, ".00000E+00"},       {1.7976931348623157e308, ".17977+309"},
      {2.2250738585072014e-308, ".22251-307"},
      // The exact binary value decides, not its shortest decimal spelling:
      // 1.00005 lies just above the half and rounds up, 2.00005 just below
      // it and rounds down; 123456.5 and 0.125 hold an exact half or less.
      {1.00005, ".10001E+01"},   {2.00005, ".20000E+01"},    {8.00005, ".80000E+01"},
      {1.23465, ".12347E+01"},   {123456.5, ".12346E+06"},   {0.125, ".12500E+00"},
      {123455.0, ".12346E+06"},  {123465.0, ".12347E+06"},   {1.999995e-5, ".20000E-04"},
      // The exponent moves from two digits with the letter to three without.
      {1e98, ".10000E+99"},      {1e99, ".10000+100"},       {1e-100, ".10000E-99"},
      {1e-101, ".10000-100"},    {0.1, ".10000E+00"},        {0.09999999, ".10000E+00"},
      // Subnormal values still show their own digits.
      {4.9406564584124654e-324, ".49407-323"},
      // Values that are no numbers never fit.
      {INFINITY, "**********"},  {NAN, "**********"},        {-INFINITY, "**********"},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::string record;
    WriteExponentField(record, 10, 5, c.value);
    EXPECT_EQ(record, c.written) << "value " << c.value;
  }
}

struct ExponentLayoutCase {
  int width;
  int digits;
  double value;
  const char* written;
};

TEST(ExponentFieldOutput, FreeColumnsTakeALeadingZeroThenBlanks) {
  const ExponentLayoutCase cases[] = {
      {11, 5, 1.0, "0.10000E+01"},  {13, 5, 1.0, "  0.10000E+01"},  {12, 5, -1.0, "-0.10000E+01"},
      {11, 5, -1.0, "-.10000E+01"}, {10, 4, -0.0123, "-.1230E-01"}, {9, 3, 2.5, "0.250E+01"},
      {8, 3, 12345.0, ".123E+05"},  {7, 3, 12345.0, "*******"},     {10, 4, -1e150, "-.1000+151"},
      {10, 4, 1.0, "0.1000E+01"},
  };
  for (const auto& c : cases) {
    std::string record;
    WriteExponentField(record, c.width, c.digits, c.value);
    EXPECT_EQ(record, c.written) << "E" << c.width << "." << c.digits << " of " << c.value;
  }
}

TEST(ExponentFieldOutput, AppendsToTheRecordAsItStands) {
  std::string record = "  1  ";
  WriteExponentField(record, 10, 5, 2.0);
  EXPECT_EQ(record, "  1  .20000E+01");
}

TEST(ExponentFieldOutput, FiveDigitsWrittenReadBackAsTheNearestDoubleOfThoseDigits) {
  const double values[] = {12345.678, 1e-5, 3.14159265, 6.02214076e23, 1e150, 2.5e-300, 0.999996};
  for (double v : values) {
    std::string record;
    WriteExponentField(record, 10, 5, v);
    double back = -1;
    FieldRead r = ReadExponentField(record, 5, back);
    ASSERT_EQ(r.failure, IoFailure::None) << record;
    char shortest[32];
    std::snprintf(shortest, sizeof shortest, "%.4e", v);
    EXPECT_EQ(back, std::strtod(shortest, nullptr)) << record;
  }
}

// The field as the exact decimal expansion gives it, worked out here from
// the C library's own printf, which writes every digit of a double exactly.
std::string ExactField(double value, int digits) {
  static char text[1024];
  std::snprintf(text, sizeof text, "%.800e", value);
  char* e = std::strchr(text, 'e');
  long exponent = std::strtol(e + 1, nullptr, 10) + 1;
  std::string significant(1, text[0]);
  significant.append(text + 2, e);
  std::string mantissa = significant.substr(0, static_cast<size_t>(digits));
  if (significant[static_cast<size_t>(digits)] >= '5') {
    int i = digits - 1;
    while (i >= 0 && mantissa[static_cast<size_t>(i)] == '9')
      mantissa[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++mantissa[static_cast<size_t>(i)];
    } else {
      mantissa[0] = '1';
      ++exponent;
    }
  }
  char exponentText[8];
  long magnitude = exponent < 0 ? -exponent : exponent;
  std::snprintf(exponentText, sizeof exponentText, magnitude <= 99 ? "E%c%02ld" : "%c%03ld",
                exponent < 0 ? '-' : '+', magnitude);
  return "0." + mantissa + exponentText;
}

TEST(ExponentFieldOutput, RoundsAsTheExactExpansionDoesNextToEveryHalf) {
  // Values on and around a half of the last digit shown, where a shorter
  // spelling of the value would round the wrong way, values of seventeen
  // random digits, and values of any bit pattern; each checked at several
  // numbers of digits.
  std::uint64_t seed = 0x9E3779B97F4A7C15u;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  std::vector<double> values;
  for (int i = 0; i < 2000; ++i) {
    int digits = i % 2 == 0 ? 5 : 4;
    long first = digits == 5 ? 10000 : 1000;
    long mantissa = first + static_cast<long>(next() % static_cast<std::uint64_t>(9 * first));
    // Half of them within 30 powers of ten of 1, where everyday values lie;
    // half anywhere in the range of a double.
    int exponent =
        i % 4 < 2 ? static_cast<int>(next() % 61) - 30 : static_cast<int>(next() % 601) - 300;
    char half[64];
    std::snprintf(half, sizeof half, "%ld5e%d", mantissa, exponent);
    double v = std::strtod(half, nullptr);
    values.push_back(v);
    double below = v, above = v;
    for (int step = 0; step < 2; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, INFINITY);
      values.push_back(below);
      values.push_back(above);
    }
  }
  for (int i = 0; i < 4000; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, "0.%017llue%d",
                  static_cast<unsigned long long>(next() % 100000000000000000u),
                  static_cast<int>(next() % 61) - 30);
    double v = std::strtod(text, nullptr);
    if (v != 0) values.push_back(v);
  }
  for (int i = 0; i < 4000; ++i) {
    std::uint64_t bits = next() & 0x7FFFFFFFFFFFFFFFu;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v) && v != 0) values.push_back(v);
  }
  values.push_back(0.5);  // an exact half at every number of digits
  values.push_back(DBL_MAX);
  values.push_back(4.9406564584124654e-324);
  for (double v : values) {
    for (int digits : {1, 4, 5, 9, 15, 16}) {
      std::string record;
      WriteExponentField(record, digits + 6, digits, v);
      ASSERT_EQ(record, ExactField(v, digits))
          << "E" << digits + 6 << "." << digits << " of " << std::hexfloat << v;
    }
  }
}

// ---------------------------------------------------------------------------
// Input

struct ExponentInput {
  const char* columns;
  double value;
};

TEST(ExponentFieldInput, ReadsEveryNumberForm) {
  const ExponentInput cases[] = {
      {".12346E+05", 12346.0},     {"          ", 0.0},
      {"   1234567", 12.34567},  // no point: the last five digits are the fraction
      {"1234567   ", 12.34567},  // blanks anywhere are ignored
      {"1 2 3 4 5 ", 0.12345},     {"         1", 0.00001},
      {".10000+151", 1e150},  // a sign right after the digits starts the exponent
      {".10000-119", 1e-120},      {"1.5D3     ", 1500.0},
      {"1.5d3     ", 1500.0},      {"1.5e3     ", 1500.0},
      {"1.5E 3    ", 1500.0},      {"1.5E - 3  ", 0.0015},
      {"  -1.25E-2", -0.0125},     {"+.5       ", 0.5},
      {"5.        ", 5.0},         {"0.1       ", 0.1},
      {"-0        ", 0.0},         {"0E999     ", 0.0},
      {".00000E+00", 0.0},         {".17976+309", 1.7976e308},
      {".22251-307", 2.2251e-308}, {"1234567890", 12345.6789},
      {"12345E2   ", 12.345},  // no point and an exponent: still five fraction digits
  };
  for (const auto& c : cases) {
    double value = -7.0;
    FieldRead r = ReadExponentField(c.columns, 5, value);
    EXPECT_EQ(r.failure, IoFailure::None) << "'" << c.columns << "'";
    EXPECT_EQ(value, c.value) << "'" << c.columns << "'";
    EXPECT_FALSE(std::signbit(value) && value == 0) << "'" << c.columns << "' gave -0";
  }
}

TEST(ExponentFieldInput, TakesAllItsColumnsAndNoComma) {
  double value = 7.0;
  FieldRead r = ReadExponentField("2.5       ", 5, value);
  EXPECT_EQ(r.taken, 10);
  // Unlike the integer field, a comma does not end it: it is no number.
  r = ReadExponentField("1.5,2     ", 5, value);
  EXPECT_EQ(r.failure, IoFailure::InvalidCharacter);
  r = ReadExponentField(",         ", 5, value);
  EXPECT_EQ(r.failure, IoFailure::InvalidCharacter);
  EXPECT_EQ(value, 2.5);
}

struct ExponentFailure {
  const char* columns;
  IoFailure failure;
};

TEST(ExponentFieldInput, RejectsWhatIsNoNumberAndLeavesTheItem) {
  const ExponentFailure cases[] = {
      {"**********", IoFailure::InvalidCharacter},
      {"    *     ", IoFailure::InvalidCharacter},
      {"-         ", IoFailure::InvalidCharacter},  // a lone sign
      {"+         ", IoFailure::InvalidCharacter},
      {".         ", IoFailure::InvalidCharacter},  // a lone point
      {"-.        ", IoFailure::InvalidCharacter},
      {"1.5E      ", IoFailure::InvalidCharacter},  // an exponent letter without digits
      {"1.5D+     ", IoFailure::InvalidCharacter},
      {"1.5+      ", IoFailure::InvalidCharacter},
      {"E5        ", IoFailure::InvalidCharacter},
      {"1.2.3     ", IoFailure::InvalidCharacter},  // a second point
      {"1.5X      ", IoFailure::InvalidCharacter},
      {"ABC       ", IoFailure::InvalidCharacter},
      {"1.5E3.    ", IoFailure::InvalidCharacter},
      {"1.5E3E3   ", IoFailure::InvalidCharacter},
      {"1.5E+-3   ", IoFailure::InvalidCharacter},
      {"--1       ", IoFailure::InvalidCharacter},
      {"1-+2      ", IoFailure::InvalidCharacter},
      {"1\t5      ", IoFailure::InvalidCharacter},
      {"1.5Q      ", IoFailure::InvalidCharacter},
      {".17977+309", IoFailure::ArithmeticOverflow},  // beyond the largest double
      {"1E400     ", IoFailure::ArithmeticOverflow},
      {"-1E400    ", IoFailure::ArithmeticOverflow},
      {"1E99999999", IoFailure::ArithmeticOverflow},
      {".22250-307", IoFailure::ArithmeticUnderflow},  // below the smallest normal double
      {"1E-310    ", IoFailure::ArithmeticUnderflow},
      {"-1E-320   ", IoFailure::ArithmeticUnderflow},
      {"1E-400    ", IoFailure::ArithmeticUnderflow},
      {"1E-9999999", IoFailure::ArithmeticUnderflow},
  };
  for (const auto& c : cases) {
    double value = -7.0;
    FieldRead r = ReadExponentField(c.columns, 5, value);
    EXPECT_EQ(r.failure, c.failure) << "'" << c.columns << "'";
    EXPECT_EQ(value, -7.0) << "'" << c.columns << "'";
  }
}

TEST(DecimalConversion, GivesTheNearestDoubleAndTellsOverflowFromUnderflow) {
  double value = 0;
  EXPECT_EQ(DecimalToDouble(false, "17976931348623157", 309, 0, value), IoFailure::None);
  EXPECT_EQ(value, DBL_MAX);
  EXPECT_EQ(DecimalToDouble(true, "17976931348623157", 309, 0, value), IoFailure::None);
  EXPECT_EQ(value, -DBL_MAX);
  EXPECT_EQ(DecimalToDouble(false, "17976931348623159", 309, 0, value),
            IoFailure::ArithmeticOverflow);
  EXPECT_EQ(DecimalToDouble(false, "22250738585072014", -307, 0, value), IoFailure::None);
  EXPECT_EQ(value, DBL_MIN);
  EXPECT_EQ(DecimalToDouble(false, "22250738585072", -307, 0, value),
            IoFailure::ArithmeticUnderflow);
  EXPECT_EQ(DecimalToDouble(false, "000", 1, 5000, value), IoFailure::None);
  EXPECT_EQ(value, 0.0);
  // The point after the first `pointAt` digits, moved by the exponent.
  EXPECT_EQ(DecimalToDouble(false, "0012345", 4, -2, value), IoFailure::None);
  EXPECT_EQ(value, 0.12345);
  // Only where the point ends up counts, not how far it was moved.
  EXPECT_EQ(DecimalToDouble(false, "1", -400, 401, value), IoFailure::None);
  EXPECT_EQ(value, 1.0);
}

TEST(DecimalConversion, CutsTowardZeroToA32BitInteger) {
  std::int32_t value = 0;
  EXPECT_EQ(DecimalToInteger(false, "2147483647", 10, 0, value), IoFailure::None);
  EXPECT_EQ(value, 2147483647);
  EXPECT_EQ(DecimalToInteger(true, "2147483648", 10, 0, value), IoFailure::None);
  EXPECT_EQ(value, INT32_MIN);
  EXPECT_EQ(DecimalToInteger(false, "2147483648", 10, 0, value), IoFailure::ArithmeticOverflow);
  EXPECT_EQ(DecimalToInteger(false, "99999999999", 11, 0, value), IoFailure::ArithmeticOverflow);
  EXPECT_EQ(DecimalToInteger(false, "00000000000000000000123", 23, 0, value), IoFailure::None);
  EXPECT_EQ(value, 123);
  EXPECT_EQ(DecimalToInteger(true, "1999", 1, 0, value), IoFailure::None);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(DecimalToInteger(false, "15", 1, 2, value), IoFailure::None);
  EXPECT_EQ(value, 150);
  EXPECT_EQ(DecimalToInteger(false, "9", 0, 0, value), IoFailure::None);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(DecimalToInteger(false, "1", 1, 99999, value), IoFailure::ArithmeticOverflow);
}

}  // namespace
}  // namespace peltori
