// RecordFormat: the layout text is parsed once into a flat list of elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recio/record_format.h"

namespace peltori {
namespace {

// One element in a short notation: "A23", "I3", "E10.5", "E10.5:4", "3X",
// "/" or "'text'".
std::string describe(const FormatElement& e) {
  switch (e.kind) {
    case ElementKind::Literal: return "'" + e.text + "'";
    case ElementKind::CharField: return "A" + std::to_string(e.width);
    case ElementKind::IntField: return "I" + std::to_string(e.width);
    case ElementKind::ExpField:
      return "E" + std::to_string(e.width) + "." + std::to_string(e.digits) +
             (e.negativeDigits > 0 ? ":" + std::to_string(e.negativeDigits) : "");
    case ElementKind::Skip: return std::to_string(e.width) + "X";
    case ElementKind::RecordEnd: return "/";
  }
  return "?";
}

std::vector<std::string> parsed(std::string_view layout) {
  std::vector<std::string> out;
  RecordFormat format(layout);
  for (const auto& e : format.elements()) out.push_back(describe(e));
  return out;
}

std::vector<std::string> times(int n, std::vector<std::string> group) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.insert(out.end(), group.begin(), group.end());
  return out;
}

struct LayoutCase {
  const char* layout;
  std::vector<std::string> elements;
};

TEST(RecordFormatParse, UnrollsGroupsAndRepeatsIntoAFlatList) {
  const LayoutCase cases[] = {
      {"A1", {"A1"}},
      {"A23, A75", {"A23", "A75"}},
      {"A23,A75", {"A23", "A75"}},
      {"A23 A75", {"A23", "A75"}},
      {"I3, 2X, A6, 5X, E10.5, 3X, A37", {"I3", "2X", "A6", "5X", "E10.5", "3X", "A37"}},
      {"40E10.5", times(40, {"E10.5"})},
      {"3(I3,1X,A23)", times(3, {"I3", "1X", "A23"})},
      {"2( I3, 1X, A23 )", times(2, {"I3", "1X", "A23"})},
      {"(I3)", {"I3"}},
      {"2(2(I3), 'x')", {"I3", "I3", "'x'", "I3", "I3", "'x'"}},
      {"' Current data for ', A23, ' is'", {"' Current data for '", "A23", "' is'"}},
      {"///' x'", {"/", "/", "/", "' x'"}},
      {"' a', /, /, ' b'", {"' a'", "/", "/", "' b'"}},
      {"' a'/' b'", {"' a'", "/", "' b'"}},
      {"E10.5:4", {"E10.5:4"}},
      {"2E10.5:4", {"E10.5:4", "E10.5:4"}},
      {"X", {"1X"}},
      {"", {}},
      {"   ", {}},
      {"2()", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.layout), c.elements) << c.layout;
}

TEST(RecordFormatParse, LiteralsKeepEveryCharacterAndDoubleQuotesStandForOne) {
  const LayoutCase cases[] = {
      {"''", {"''"}},
      {"' It''s'", {"' It's'"}},
      {"''''", {"'''"}},
      {"'''a'''", {"''a''"}},
      {"' a, b / (c) 3X A1 '", {"' a, b / (c) 3X A1 '"}},
      {"'  '", {"'  '"}},
      {"'x''', 'y'", {"'x''", "'y'"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.layout), c.elements) << c.layout;
}

TEST(RecordFormatParse, KeepsTheLayoutText) {
  RecordFormat format("' x', I3");
  EXPECT_EQ(format.layout(), "' x', I3");
}

TEST(RecordFormatParse, ElementsOtherThanFieldsAreNoFields) {
  RecordFormat format("' a', 2X, /, A1, I3, E10.5");
  std::vector<bool> fields;
  for (const auto& e : format.elements()) fields.push_back(e.isField());
  EXPECT_EQ(fields, (std::vector<bool>{false, false, false, true, true, true}));
}

using RecordFormatDeathTest = ::testing::Test;

TEST(RecordFormatDeathTest, AMalformedLayoutStopsTheProgramAtOnce) {
  const char* malformed[] = {
      "A",     // no width
      "E10",   // no digits
      "E10.",  // no digits after the point
      "3(I3",  // group not closed
      "I3)",   // stray parenthesis
      "'abc",  // literal not closed
      "Q5",    // unknown element
      "3",     // count without element
      "I3, ?",
      "99999999999X",  // a count beyond any record
      "A4294967297",
  };
  for (const char* layout : malformed) {
    EXPECT_DEATH(RecordFormat{layout}, "record layout") << layout;
  }
}

// The walk a statement makes: the elements carried out, each field with the
// number of the item it takes ("A23#0"), a new record and the format again
// for items left at its end ("/" from the scan).
std::vector<std::string> walked(std::string_view layout, size_t items) {
  RecordFormat format(layout);
  FormatScan scan(format, items);
  std::vector<std::string> out;
  while (const FormatElement* e = scan.next())
    out.push_back(describe(*e) + (e->isField() ? "#" + std::to_string(scan.item()) : ""));
  return out;
}

TEST(FormatScan, WalksTheFormatAsTheItemsAskIt) {
  struct Case {
    const char* layout;
    size_t items;
    std::vector<std::string> walk;
  };
  // clang-format off
  const Case cases[] = {
      // Literals after the last field are carried out; the next field stops the walk.
      {"' Current data for ', A23, ' is'", 1, {"' Current data for '", "A23#0", "' is'"}},
      {"' Current data for ', A23, ' is'", 0, {"' Current data for '"}},
      {"I3, 1X, A23, 2X, I3, 1X, A23", 2, {"I3#0", "1X", "A23#1", "2X"}},
      // A format with no field is carried out whole, whatever the items.
      {"///' text'", 0, {"/", "/", "/", "' text'"}},
      {"' a', /, ' b'", 3, {"' a'", "/", "' b'"}},
      // Items left at the end start a new record and the format again.
      {"I3, 1X", 3, {"I3#0", "1X", "/", "I3#1", "1X", "/", "I3#2", "1X"}},
      {"2E10.5", 3, {"E10.5#0", "E10.5#1", "/", "E10.5#2"}},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(walked(c.layout, c.items), c.walk) << c.layout;
}

}  // namespace
}  // namespace peltori
