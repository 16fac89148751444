// A w and I w fields: names, comments and answers in and out, and the
// three-column numbers of the material list and the View prompt.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "recio/fields.h"

namespace peltori {
namespace {

// ---------------------------------------------------------------------------
// The runs the writers lay out

// Every length a run takes its own stores for, and past them: exactly the
// run's characters, nothing before or after it touched.
TEST(PutRuns, CopyOrBlankExactlyTheirCharactersAtEveryLength) {
  std::string source;
  for (int i = 0; i < 80; ++i) source.push_back(static_cast<char>(33 + i));  // no two alike
  for (size_t count = 0; count <= 66; ++count) {
    for (size_t offset : {0, 1, 7}) {
      std::string buffer(80, '#');
      char* end = PutChars(buffer.data() + offset, source.data() + offset, count);
      EXPECT_EQ(end, buffer.data() + offset + count) << count;
      EXPECT_EQ(buffer, std::string(offset, '#') + source.substr(offset, count) +
                            std::string(80 - offset - count, '#'))
          << "chars, " << count << " at " << offset;
      buffer.assign(80, '#');
      end = PutBlanks(buffer.data() + offset, count);
      EXPECT_EQ(end, buffer.data() + offset + count) << count;
      EXPECT_EQ(buffer, std::string(offset, '#') + std::string(count, ' ') +
                            std::string(80 - offset - count, '#'))
          << "blanks, " << count << " at " << offset;
    }
  }
}

// ---------------------------------------------------------------------------
// A w

struct CharOutput {
  int width;
  std::string item;
  std::string written;
};

TEST(CharFieldOutput, RightAlignsShortItemsAndCutsLongOnes) {
  const std::string comment80 = std::string(70, 'c') + "0123456789";
  const CharOutput cases[] = {
      {23, "X", std::string(22, ' ') + "X"},
      {23, " ", std::string(23, ' ')},
      {23, "", std::string(23, ' ')},
      {75, comment80, comment80.substr(0, 75)},
      {1, "yes", "y"},
      {6, "ZJOZZ ", "ZJOZZ "},  // trailing blanks are written like any character
      {6, "  QF  ", "  QF  "},
      {37, "THERMAL", std::string(30, ' ') + "THERMAL"},
      {3, "abc", "abc"},
      {4, "abc", " abc"},
      {2, "abc", "ab"},
  };
  for (const auto& c : cases) {
    std::string record = "|";
    WriteCharField(record, c.width, c.item);
    EXPECT_EQ(record, "|" + c.written) << "A" << c.width << " of '" << c.item << "'";
  }
}

struct CharInput {
  std::string columns;  // exactly the field's width
  size_t itemLength;
  std::string stored;
};

TEST(CharFieldInput, FillsTheItemFromTheLeftOrKeepsTheLastColumns) {
  const std::string line80 = std::string(72, 'k') + "ABCDEFGH";
  const CharInput cases[] = {
      {"y", 1, "y"},
      {" ", 1, " "},
      {std::string(23, ' '), 23, std::string(23, ' ')},
      {"Steel   " + std::string(15, ' '), 23, "Steel" + std::string(18, ' ')},
      {line80.substr(0, 75), 80, line80.substr(0, 75) + "     "},  // A75 into the comment buffer
      {"  lower Case", 12, "  lower Case"},                        // nothing is changed
      {"abc", 6, "abc   "},
      {"abcdefgh", 3, "fgh"},  // wider than the item: the first columns are passed over
      {std::string("a\0b", 3), 3, std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    std::vector<char> item(c.itemLength, '#');
    ReadCharField(c.columns, item);
    EXPECT_EQ(std::string(item.begin(), item.end()), c.stored)
        << "A" << c.columns.size() << " into " << c.itemLength;
  }
}

// ---------------------------------------------------------------------------
// I w

struct IntOutput {
  int width;
  std::int32_t value;
  const char* written;
};

TEST(IntegerFieldOutput, RightAlignsWithAMinusSignOrFillsWithAsterisks) {
  const IntOutput cases[] = {
      {3, 5, "  5"},
      {3, 40, " 40"},
      {3, -5, " -5"},
      {3, 1000, "***"},
      {3, 0, "  0"},
      {3, 999, "999"},
      {3, 9, "  9"},
      {3, 10, " 10"},
      {3, 100, "100"},
      {3, 101, "101"},
      {4, 7, "   7"},
      {6, 250, "   250"},
      {3, -99, "-99"},
      {3, -100, "***"},
      {1, 0, "0"},
      {1, -1, "*"},
      {5, 50, "   50"},
      {11, INT32_MIN, "-2147483648"},
      {10, INT32_MIN, "**********"},
      {10, INT32_MAX, "2147483647"},
      {12, INT32_MAX, "  2147483647"},
  };
  for (const auto& c : cases) {
    std::string record = "|";
    WriteIntegerField(record, c.width, c.value);
    EXPECT_EQ(record, std::string("|") + c.written) << "I" << c.width << " of " << c.value;
  }
}

struct IntInput {
  const char* columns;
  std::int32_t value;
  int taken;
};

TEST(IntegerFieldInput, ReadsDigitsWithBlanksAnywhere) {
  const IntInput cases[] = {
      {"   ", 0, 3},  // an empty line reads as blanks
      {"003", 3, 3}, {"03 ", 3, 3},  {" 3 ", 3, 3},   {"  3", 3, 3},   {"3  ", 3, 3},
      {" 03", 3, 3}, {"1 2", 12, 3}, {"123", 123, 3}, {"-1 ", -1, 3},  {" -1", -1, 3},
      {"+7 ", 7, 3}, {"- 5", -5, 3}, {"-0 ", 0, 3},   {"999", 999, 3}, {"-99", -99, 3},
      {"1,5", 1, 2},  // a comma ends the field: the 5 is left for what follows
      {",5 ", 0, 1}, {"12,", 12, 3}, {" , ", 0, 2},
  };
  for (const auto& c : cases) {
    std::int32_t value = -77;
    FieldRead r = ReadIntegerField(c.columns, value);
    EXPECT_EQ(r.failure, IoFailure::None) << "'" << c.columns << "'";
    EXPECT_EQ(value, c.value) << "'" << c.columns << "'";
    EXPECT_EQ(r.taken, c.taken) << "'" << c.columns << "'";
  }
}

TEST(IntegerFieldInput, WideFieldsReachTheLimitsOfA32BitInteger) {
  std::int32_t value = 0;
  EXPECT_EQ(ReadIntegerField(" 2147483647", value).failure, IoFailure::None);
  EXPECT_EQ(value, INT32_MAX);
  EXPECT_EQ(ReadIntegerField("-2147483648", value).failure, IoFailure::None);
  EXPECT_EQ(value, INT32_MIN);
  value = 4;
  EXPECT_EQ(ReadIntegerField(" 2147483648", value).failure, IoFailure::ArithmeticOverflow);
  EXPECT_EQ(ReadIntegerField("99999999999", value).failure, IoFailure::ArithmeticOverflow);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(ReadIntegerField("000000000000007", value).failure, IoFailure::None);
  EXPECT_EQ(value, 7);
}

TEST(IntegerFieldInput, RejectsAnythingButOneLeadingSignAndDigits) {
  const char* invalid[] = {
      "abc",  "1.5",  "5- ", "-  ", "+  ", " - ", "+-1", "--1", "1-2",
      "1\t2", "\t  ", "1e2", "1E2", "*  ", "***", "-,5", "1 x", "0x1",
  };
  for (const char* columns : invalid) {
    std::int32_t value = -77;
    FieldRead r = ReadIntegerField(columns, value);
    EXPECT_EQ(r.failure, IoFailure::InvalidCharacter) << "'" << columns << "'";
    EXPECT_EQ(value, -77) << "'" << columns << "' changed the item";
  }
}

TEST(IntegerFieldRoundTrip, EveryThreeColumnValueReadsBackAsWritten) {
  for (std::int32_t v = -99; v <= 999; ++v) {
    std::string record;
    WriteIntegerField(record, 3, v);
    std::int32_t back = 12345;
    ASSERT_EQ(ReadIntegerField(record, back).failure, IoFailure::None) << record;
    ASSERT_EQ(back, v) << record;
  }
}

}  // namespace
}  // namespace peltori
