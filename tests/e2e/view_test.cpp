// View, and what the three number prompts (View, Change, Delete) share: the
// empty bank and the end of input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/operations_support.h"
#include "recio/failure_report.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::ops {
namespace {

const std::string ViewPrompt = Shown(" ENTER THE NUMBER OF THE MATERIAL TO BE DISPLAYED");
const std::string OutsideBank = Shown(" NUMBER OUTSIDE RANGE OF DATA BANK");

std::vector<Material> TwelveMaterials() {
  std::vector<Material> bank;
  for (int i = 1; i <= 12; ++i)
    bank.push_back(
        {"MATERIAL " + std::to_string(i), "comment of material " + std::to_string(i), i});
  return bank;
}

// What View shows once it has a number in the bank.
std::string ViewShown(const Material& m) {
  return CommentBlockShown(m.comment) + HeadingShown(m.name) + Pause +
         SheetShown(TaggedValues(m.tag));
}

RunResult RunIn(const TempDir& dir, const std::vector<std::string>& lines) {
  return RunPeltori(dir.path(), Typed(lines));
}

TEST(View, TheWholeScreenOfOneMaterial) {
  TempDir dir;
  const std::vector<Material> bank = {{"BRICK", "RED CLAY, FIRED", 1}, {"PINE", "", 2}};
  WriteBank(dir, bank);
  RunResult r = RunIn(dir, {"", "", "V", "1", "", "", "", "V", "2", "", "", "", "E"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;

  const std::string heading = " Current data for BRICK" + std::string(18, ' ') + " is";
  ASSERT_EQ(heading.size(), 44u);
  ASSERT_EQ(heading.find(" is"), 41u);  // position 42, counted from 1
  std::string brick = ViewPrompt + Shown(" Current material comment is") + Shown("") +
                      Shown(" RED CLAY, FIRED" + std::string(60, ' ')) + Shown("") +
                      Shown(heading) + Pause;
  for (int item = 1; item <= 20; ++item) {
    const Property& p = PropertyOf(item);
    char line[80];
    std::snprintf(line, sizeof line, "%3d  %-6s     .101%02dE+03   %-37s", item,
                  std::string(p.key).c_str(), item, std::string(p.description).c_str());
    brick += Shown(line);
  }
  brick += Pause;

  std::vector<std::string> parts = AfterEachMenu(r.out);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], brick);
  // A blank comment is a line of blanks between the two empty lines.
  EXPECT_EQ(parts[1], ViewPrompt +
                          Shown({" Current material comment is", "", std::string(76, ' '), ""}) +
                          HeadingShown("PINE") + Pause + SheetShown(TaggedValues(2)));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.read("PELNAM"), BankNameFile(bank));
  EXPECT_EQ(dir.read("PELDAT"), BankValueFile(bank));
}

// The number is read through three columns: blanks in them are ignored, the
// rest of the line is dropped.
TEST(View, NumberFieldOfThreeColumns) {
  struct Case {
    const char* line;
    int selects;        // the material shown, or 0 when the line is refused
    bool rangeMessage;  // refused with the range message (else silently)
  };
  const Case cases[] = {
      {"3", 3, false},   {"03", 3, false},   {"003", 3, false}, {" 3", 3, false},
      {"3  ", 3, false}, {"1 2", 12, false}, {"1,5", 1, false}, {"12", 12, false},
      {"1234", 0, true}, {"", 0, true},      {"0", 0, true},    {"13", 0, true},
      {"-1", 0, true},   {"abc", 0, false},  {"1.5", 0, false}, {"5-", 0, false},
  };
  const std::vector<Material> bank = TwelveMaterials();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("line '") + c.line + "'");
    TempDir dir;
    WriteBank(dir, bank);
    // A refused line is followed by 2, which shows material 2.
    std::vector<std::string> lines = {"", "", "V", c.line};
    if (c.selects == 0) lines.push_back("2");
    for (const char* rest : {"", "", "", "E"}) lines.push_back(rest);
    RunResult r = RunIn(dir, lines);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_EQ(parts.size(), 2u);
    std::string expected = ViewPrompt;
    if (c.selects == 0) expected += (c.rangeMessage ? OutsideBank : "") + ViewPrompt;
    expected += ViewShown(bank[static_cast<size_t>((c.selects == 0 ? 2 : c.selects) - 1)]);
    EXPECT_EQ(parts[0], expected);
  }
}

TEST(View, AfterSortShowsEachMaterialWithItsOwnValues) {
  TempDir dir;
  const std::vector<Material> bank = {{"ZINC", "third", 3}, {"ASH", "first", 1}};
  WriteBank(dir, bank);
  RunResult r = RunIn(dir, {"", "", "S", "", "V", "1", "", "", "", "V", "2", "", "", "", "E"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  std::vector<std::string> parts = AfterEachMenu(r.out);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[1], ViewPrompt + ViewShown(bank[1]));
  EXPECT_EQ(parts[2], ViewPrompt + ViewShown(bank[0]));
}

// An empty bank has no number to give: the operation says so at once and
// the list (its header alone) follows.
TEST(NumberPrompts, EmptyBankSaysSoAndAsksNothing) {
  for (const char* choice : {"C", "D", "V"}) {
    SCOPED_TRACE(choice);
    TempDir dir;
    WriteBank(dir, {});
    RunResult r = RunIn(dir, {"", choice, "", "E"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], BankEmpty);
    std::vector<std::string> lists = ListedEntries(r.out);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0], "");
    EXPECT_EQ(r.err, "");
  }
}

// The end of input at a number prompt ends the program through the failure
// report (every later read would meet it again); nothing is saved. A number
// too large for the material number only brings the prompt back.
TEST(NumberPrompts, EndOfInputEndsTheProgramAndOverflowAsksAgain) {
  const std::string changePrompt =
      Shown(" Enter the number of the material whose data is to be changed.");
  const std::string deletePrompt =
      Shown(" Enter the number of the material to be deleted from the data bank");
  const std::string deleteRange = Shown(" VALUE NUMBER OUTSIDE OF PERMITTED RANGE.");
  struct Case {
    const char* choice;
    std::vector<std::string> lines;  // typed after the choice; then the input ends
    std::string shown;               // what the operation shows
    std::string err;
  };
  const Case cases[] = {
      // Read statements on the console: the start pause, the list pause, the
      // menu, then one for each number read (an empty line is part of the
      // read that waits past it).
      {"V", {}, ViewPrompt, EndOfInputReport(4)},
      {"V", {"abc"}, ViewPrompt + ViewPrompt, EndOfInputReport(5)},
      {"V", {"9"}, ViewPrompt + OutsideBank + ViewPrompt, EndOfInputReport(5)},
      {"C", {}, changePrompt, EndOfInputReport(4)},
      {"C", {"", ""}, changePrompt, EndOfInputReport(4)},
      {"C", {"3x"}, changePrompt + changePrompt, EndOfInputReport(5)},
      {"C", {"99999999999"}, changePrompt + changePrompt, EndOfInputReport(5)},
      {"D", {}, deletePrompt, EndOfInputReport(4)},
      {"D", {"0"}, deletePrompt + deleteRange + deletePrompt, EndOfInputReport(5)},
      {"D", {"-3000000000"}, deletePrompt + deletePrompt, EndOfInputReport(5)},
  };
  const std::vector<Material> bank = {{"A", "a", 1}, {"B", "b", 2}, {"C", "c", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.choice) + " then " + std::to_string(c.lines.size()) + " lines");
    TempDir dir;
    WriteBank(dir, bank);
    std::vector<std::string> lines = {"", "", c.choice};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    RunResult r = RunIn(dir, lines);
    EXPECT_EQ(r.exitStatus, 4);
    EXPECT_EQ(r.err, c.err);
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], c.shown + "\n");  // closing the screen ends its line
    EXPECT_EQ(dir.read("PELNAM"), BankNameFile(bank));
    EXPECT_EQ(dir.read("PELDAT"), BankValueFile(bank));
  }
}

}  // namespace
}  // namespace peltori::testing::ops
