// The direct reader of the forms the E writer writes against the reader of
// every form: the same value, to the bit, and the same failure, on the
// fields the writer makes, on those fields changed a byte at a time, and on
// the forms at the edge of what the direct reader takes.
#include <gtest/gtest.h>

#include <bit>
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

// Whether the field reads alike both ways; `direct` tells whether the direct
// reader took it.
void ExpectReadAlike(const std::string& columns, int digits, bool& direct) {
  double any = -7.0;
  double viaBoth = -7.0;
  double alone = -7.0;
  FieldRead general = ReadAnyExponentField(columns, digits, any);
  FieldRead read = ReadExponentField(columns, digits, viaBoth);
  direct = ReadWrittenExponentField(columns, alone);
  ASSERT_EQ(read.failure, general.failure) << "'" << columns << "'";
  ASSERT_EQ(read.taken, general.taken) << "'" << columns << "'";
  ASSERT_EQ(std::bit_cast<std::uint64_t>(viaBoth), std::bit_cast<std::uint64_t>(any))
      << "'" << columns << "'";
  if (direct) {
    ASSERT_EQ(general.failure, IoFailure::None) << "'" << columns << "'";
    ASSERT_EQ(std::bit_cast<std::uint64_t>(alone), std::bit_cast<std::uint64_t>(any))
        << "'" << columns << "'";
  } else {
    ASSERT_EQ(alone, -7.0) << "'" << columns << "' changed the value and was not taken";
  }
}

TEST(WrittenExponentField, ReadsAsTheGeneralReaderOnWhatTheWriterWrites) {
  std::uint64_t seed = 0x2545F4914F6CDD1Du;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  const char Replacements[] = " +-.0123456789EeDd*,";
  long taken = 0;
  long fields = 0;
  for (int i = 0; i < 60000; ++i) {
    double v = 0;
    switch (i % 3) {
      case 0: {  // everyday values, as the bank holds them
        char text[32];
        std::snprintf(text, sizeof text, "%llue%d",
                      static_cast<unsigned long long>(next() % 100000000u),
                      static_cast<int>(next() % 41) - 28);
        v = std::strtod(text, nullptr);
        break;
      }
      case 1: {  // any bit pattern
        std::uint64_t bits = next();
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) v = 0;
        break;
      }
      case 2: v = static_cast<double>(next() % 2000000) / 64.0 - 1000.0; break;
    }
    // E10.5 for a value that is not negative and E10.4 for one that is, as
    // the save writes, and wider fields with more digits.
    int digits = i % 4 == 0 ? 1 + static_cast<int>(next() % 16) : (v < 0 ? 4 : 5);
    int width = i % 4 == 0 ? digits + 6 + static_cast<int>(next() % 4) : 10;
    std::string field;
    WriteExponentField(field, width, digits, v);
    bool direct = false;
    ExpectReadAlike(field, 5, direct);
    ++fields;
    taken += direct;
    // The same field with one byte changed.
    std::string changed = field;
    changed[next() % changed.size()] = Replacements[next() % (sizeof Replacements - 1)];
    ExpectReadAlike(changed, 5, direct);
  }
  // Most of the writer's fields are the direct reader's own.
  EXPECT_GT(taken, fields / 2);
}

TEST(WrittenExponentField, EdgeFormsReadAsTheGeneralReader) {
  const struct {
    const char* columns;
    bool direct;
  } cases[] = {
      {".12345E+05", true},
      {"-.1234E+05", true},
      {"0.1234E+05", true},
      {"-0.123E+05", true},
      {".00000E+00", true},
      {"-.0000E+00", true},  // a -0 is plain zero
      {".99999E+22", true},
      {".10000E-16", true},   // 10^-21
      {".10000E-17", true},   // 10^-22: the last exact power
      {".10000E-18", false},  // 10^-23
      {".10000E+28", false},  // 10^23
      {"  .1E+01", true},     // leading blanks
      {".123456789012345E+00", true},
      {".1234567890123456E+00", false},  // sixteen digits
      {".10000+151", false},             // a three-digit exponent
      {".12345E+5 ", false},             // a blank at the end
      {".12 45E+05", false},             // a blank inside
      {".12345e+05", false},
      {".12345D+05", false},
      {"+.1234E+05", false},
      {"--.123E+05", false},
      {"00.123E+05", false},
      {".E+05     ", false},
      {"     .E+05", false},
      {".12345E+0X", false},
      {".1234XE+05", false},
      {"**********", false},
      {"          ", false},
      {"", false},
      {"E+05", false},
      {".1E+05", true},
      {"-.E+05", false},
  };
  for (const auto& c : cases) {
    bool direct = false;
    ExpectReadAlike(c.columns, 5, direct);
    EXPECT_EQ(direct, c.direct) << "'" << c.columns << "'";
  }
}

}  // namespace
}  // namespace peltori
