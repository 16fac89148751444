// The correction loop through the real program, entered from Add: which
// pairs store what, what the screen says after each, and the end of input.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e/add_dialogue.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::add {
namespace {

const std::string AnyCorrections = Shown(" Any corrections? ans (Y/N)");

// The screen after "Any corrections?" as one letter per event: P the
// prompt, R the range message, X the refusal of a negative value, S a sheet
// (its first line), C a pause, M the more-values question, L the material
// list, U the menu.
std::string Trace(const std::string& out) {
  const std::vector<std::pair<char, std::string>> markers = {
      {'P', CorrectionPrompt},
      {'R', Shown(" VALUE NUMBER OUTSIDE OF PERMITTED RANGE.")},
      {'X', Shown(" NEGATIVE VALUES CANNOT BE STORED.")},
      {'S', "\n 1  ZJOZZ     "},
      {'C', Pause},
      {'M', MoreValues},
      {'L', ListHeader},
      {'U', Shown(" This program has SIX use options:")},
  };
  size_t at = out.find(AnyCorrections);
  if (at == std::string::npos) return "no corrections question";
  std::string trace;
  for (at += AnyCorrections.size(); at < out.size();) {
    bool matched = false;
    for (const auto& [letter, text] : markers) {
      if (out.compare(at, text.size(), text) == 0) {
        trace += letter;
        at += text.size();
        matched = true;
        break;
      }
    }
    if (!matched) ++at;
  }
  return trace;
}

// Runs an Add with the default values and these lines after the answer Y
// to "Any corrections?".
RunResult RunCorrections(const TempDir& dir, const std::string& lines) {
  AddScript script;
  script.corrections = "Y\n" + lines;
  return RunPeltori(dir.path(), WholeRun(script));
}

// After the pairs: the sheet's pause and N to the more-values question,
// then the list and the menu of the main loop.
const std::string Closing = "SCMLCU";

TEST(CorrectionLoop, Pairs) {
  struct Case {
    std::string pairs;                   // the lines up to the end of changes
    std::string trace;                   // before the closing sheet
    std::map<int, std::string> changed;  // item: its field as saved
  };
  const std::string f15 = ".15000E+01";
  const std::vector<Case> cases = {
      {"0,0\n", "P", {}},
      {"-4,2.5\n", "P", {}},
      {"0.7,5\n", "P", {}},                 // cut to 0
      {"0,-1\n", "P", {}},                  // the value is ignored
      {"2.9,1.5\n0,0\n", "P", {{2, f15}}},  // cut to 2
      {"21,1.0\n0,0\n", "PRP", {}},
      {"41,1.0\n0,0\n", "PRP", {}},
      {"2147483647,1\n0,0\n", "PRP", {}},
      {"21,-1\n0,0\n", "PRP", {}},
      {"3\n1.5\n0,0\n", "P", {{3, f15}}},  // a pair split over lines
      {"3\n\n   \n1.5\n0\n0\n", "P", {{3, f15}}},
      {"3 1.5\n0 0\n", "P", {{3, f15}}},
      {"3,1.5\n5,2.0\n0,0\n", "P", {{3, f15}, {5, ".20000E+01"}}},  // one prompt
      {"3,1.5,5,2.0\n0,0\n", "P", {{3, f15}}},                      // the rest of the line dropped
      {"3,1.5\n3,2.5\n0,0\n", "P", {{3, ".25000E+01"}}},            // the later value stands
      {"3/\n0,0\n", "P", {}},                                       // no value: item 3 unchanged
      {"0\n5\n", "P", {}},                                          // 0 alone waits for its value
      {"0/\n", "P", {}},
      {",7\n0,0\n", "PRP", {}},                         // no item supplied since the sheet
      {"3,1.5\n,7\n0,0\n", "P", {{3, ".70000E+01"}}},   // the last item supplied
      {"3,1.5\n21,1\n,7\n0,0\n", "PRPRP", {{3, f15}}},  // valid pairs stay; 21 was supplied
      {"3,-2\n0,0\n", "PXP", {}},
      {"3,1.5\n3,-2\n0,0\n", "PXP", {{3, f15}}},
      {"3,-0\n0,0\n", "P", {{3, Zero}}},
      {"3,abc\n0,0\n", "PP", {}},
      // A value with a typo after it is not stored; the item number before
      // it is, and stands in for the next missing one.
      {"5,1.5x\n0,0\n", "PP", {}},
      {"3,85O\n0,0\n", "PP", {}},
      {"17 7OO\n0,0\n", "PP", {}},
      {"3,85O\n,2.5\n0,0\n", "PP", {{3, ".25000E+01"}}},
      {"5,abc\n,2.5\n0,0\n", "PP", {{5, ".25000E+01"}}},
      {"3,1.5\n3,85O\n0,0\n", "PP", {{3, f15}}},
      {"3,-2.5x\n0,0\n", "PP", {}},  // a failure: no refusal, nothing kept
      {"25,1.5x\n0,0\n", "PP", {}},
      {"abc\n0,0\n", "PP", {}},
      {"0,abc\n0,0\n", "PP", {}},
      {"3,1E400\n0,0\n", "PP", {}},
      {"3,1E-400\n0,0\n", "PP", {}},
      {"99999999999,1\n0,0\n", "PP", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pairs);
    TempDir dir;
    RunResult run = RunCorrections(dir, c.pairs + "\nN\n");
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Trace(run.out), c.trace + Closing);
    std::vector<std::string> fields = DefaultFields();
    for (const auto& [item, field] : c.changed) fields[static_cast<size_t>(item - 1)] = field;
    EXPECT_EQ(ValueFields(dir.read("PELDAT"), 1), fields);
  }
}

// The whole screen of one loop: the sheet afterwards shows the new values
// and has no heading.
TEST(CorrectionLoop, ScreenOfOneLoop) {
  TempDir dir;
  RunResult run = RunCorrections(dir, "21,1\n3,1.5\n5,2.0\n0,0\n\nN\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::string expected =
      CorrectionPrompt + Shown(" VALUE NUMBER OUTSIDE OF PERMITTED RANGE.") + CorrectionPrompt;
  for (int item = 1; item <= 20; ++item)
    expected += SheetLine(item, item == 3   ? ".15000E+01"
                                : item == 5 ? ".20000E+01"
                                            : DefaultField(item));
  expected += Pause + MoreValues;
  EXPECT_EQ(Between(run.out, AnyCorrections, ListHeader), expected);
}

// Only Y to the more-values question goes on, with the prompt; after the
// sheet a missing item number is out of range again.
TEST(CorrectionLoop, MoreValuesIsAYTest) {
  struct Case {
    std::string lines;
    std::string trace;
    std::map<int, std::string> changed;
  };
  const std::vector<Case> cases = {
      {"0,0\n\nN\n", "P" + Closing, {}},
      {"0,0\n\ny\n", "P" + Closing, {}},
      {"0,0\n\n\n", "P" + Closing, {}},
      {"0,0\n\n Y\n", "P" + Closing, {}},
      {"0,0\n\nY\n3,1.5\n0,0\n\nN\n", "PSCMP" + Closing, {{3, ".15000E+01"}}},
      {"0,0\n\nYES\n0,0\n\nY\n0,0\n\nN\n", "PSCMPSCMP" + Closing, {}},
      {"3,1.5\n0,0\n\nY\n,7\n0,0\n\nN\n", "PSCMPRP" + Closing, {{3, ".15000E+01"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TempDir dir;
    RunResult run = RunCorrections(dir, c.lines);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Trace(run.out), c.trace);
    std::vector<std::string> fields = DefaultFields();
    for (const auto& [item, field] : c.changed) fields[static_cast<size_t>(item - 1)] = field;
    EXPECT_EQ(ValueFields(dir.read("PELDAT"), 1), fields);
  }
}

// The end of input at a pair, or at the loop's pause or question, ends the
// program through the failure report and leaves the bank files as they were.
TEST(CorrectionLoop, EndOfInput) {
  struct Case {
    std::string lines;  // after "Any corrections?"
    long record;        // console read statements: 29 up to "Any corrections?"
  };
  const std::vector<Case> cases = {
      {"Y\n", 30},           {"Y\n3\n", 30},   {"Y\n3,\n", 30},  {"Y\n3,1.5\n", 31},
      {"Y\n21,1\n", 31},     {"Y\nabc\n", 31}, {"Y\n0,0\n", 31},  // at the sheet's pause
      {"Y\n0,0\n\n", 32},                                         // at the more-values question
      {"Y\n0,0\n\nY\n", 33},
  };
  AddScript script;
  script.corrections = "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TempDir dir;
    PutSevenMaterials(dir);
    RunResult run = RunPeltori(dir.path(), "\n\n" + script.lines() + c.lines);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(run.err, EndOfInputReport(c.record));
    EXPECT_EQ(dir.read("PELNAM"), Fixture("dialogue/PELNAM.seven_materials"));
    EXPECT_EQ(dir.read("PELDAT"), Fixture("dialogue/PELDAT.seven_materials"));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

}  // namespace
}  // namespace peltori::testing::add
