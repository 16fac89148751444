// Change: choosing the material, its name, its comment and its values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/add_dialogue.h"
#include "e2e/operations_support.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::ops {
namespace {

const std::string NumberPrompt =
    Shown(" Enter the number of the material whose data is to be changed.");
const std::string NameQuestion =
    Shown(" DO YOU WANT TO CHANGE THE NAME OF THE MATERIAL? IF SO, ENTER \"Y\"");
const std::string NamePrompt = Shown(" Enter the new material name.");
const std::string BlankRefused = Shown(" A BLANK NAME CANNOT BE STORED.");
const std::string CommentPrompt = Shown(" Enter new comments (75 charactrs max)");
using add::CorrectionPrompt;
using add::MoreValues;

std::string ConfirmationShown(int number, std::string_view name) {
  return Shown(
      {" The new material name is", "     " + Entry(number, name), " Is this correct? (Y/N)"});
}

const std::vector<Material> FiveMaterials = {{"ALPHA", "first", 1},
                                             {"BETA", "second", 2},
                                             {"GAMMA", "third", 3},
                                             {"DELTA", "fourth", 4},
                                             {"EPSILON", "fifth", 5}};

// After the name question: keep the comment, pass the sheet, end the
// corrections at once, keep the values, then the list and Exit.
const std::vector<std::string> KeepEverythingElse = {"Y", "", "0,0", "", "N", "", "E"};

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(Change, ChoosingTheMaterial) {
  // Add makes material 6 with every value left at zero (a slash at each).
  std::vector<std::string> add = {"A", "NEWCOMER", "Y", "new one", "Y"};
  for (int i = 0; i < 20; ++i) add.push_back("/");
  add.insert(add.end(), {"", "N", ""});

  struct Case {
    const char* what;
    std::vector<std::string> before;  // earlier operations, each with its list pause
    std::vector<std::string> lines;   // typed at the number prompt
    int prompts;                      // times the prompt is shown
    int chosen;
  };
  const Case cases[] = {
      {"zero", {}, {"0", "2"}, 2, 2},
      {"above the count", {}, {"6", "5"}, 2, 5},
      {"negative", {}, {"-1", "1"}, 2, 1},
      {"fraction cut toward zero", {}, {"5.9"}, 1, 5},
      {"fraction cut to zero", {}, {"0.5", "3"}, 2, 3},
      {"letters", {}, {"abc", "2"}, 2, 2},
      {"empty lines are waited past", {}, {"", "", "4"}, 1, 4},
      // 3x stores nothing: the slash then leaves the number out of the bank.
      {"a typo after a number", {}, {"3x", "/", "4"}, 3, 4},
      {"a slash before any number", {}, {"/", "4"}, 2, 4},
      {"a comma before any number", {}, {",", "4"}, 2, 4},
      {"a slash after View showed 2", {"V", "2", "", "", ""}, {"/"}, 1, 2},
      {"a slash after Add", add, {"/"}, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBank(dir, FiveMaterials);
    std::vector<std::string> lines =
        Concat({{"", ""}, c.before, {"C"}, c.lines, {"N"}, KeepEverythingElse});
    RunResult r = RunPeltori(dir.path(), Typed(lines));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_GE(parts.size(), 2u);
    const std::string& change = parts[parts.size() - 2];
    std::string name = c.chosen == 6 ? "NEWCOMER" : FiveMaterials[c.chosen - 1].name;
    std::string expected;
    for (int i = 0; i < c.prompts; ++i) expected += NumberPrompt;
    expected += Shown(Entry(c.chosen, name)) + NameQuestion;
    EXPECT_EQ(change.substr(0, expected.size()), expected);
    if (c.before.empty()) {  // nothing was changed
      EXPECT_EQ(dir.read("PELNAM"), BankNameFile(FiveMaterials));
      EXPECT_EQ(dir.read("PELDAT"), BankValueFile(FiveMaterials));
    }
  }
}

TEST(Change, NameQuestionAndNewName) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;  // from the name question on
    std::string shown;                 // what follows the name question
    std::string name;                  // the name afterwards
  };
  const Case cases[] = {
      {"N keeps the name", {"N"}, "", "BETA"},
      {"a lowercase y keeps it", {"y"}, "", "BETA"},
      {"an empty line keeps it", {""}, "", "BETA"},
      {"N to the confirmation asks again",
       {"Y", "NEWNAME", "N", "OTHER", "Y"},
       NamePrompt + ConfirmationShown(2, "NEWNAME") + NamePrompt + ConfirmationShown(2, "OTHER"),
       "OTHER"},
      {"any other confirmation shows the same name again",
       {"Y", "NEWNAME", "x", "y", "YES"},
       NamePrompt + ConfirmationShown(2, "NEWNAME") + ConfirmationShown(2, "NEWNAME") +
           ConfirmationShown(2, "NEWNAME"),
       "NEWNAME"},
      {"a blank name is refused at once",
       {"Y", "   ", "", "NEWNAME", "Y"},
       NamePrompt + BlankRefused + NamePrompt + BlankRefused + NamePrompt +
           ConfirmationShown(2, "NEWNAME"),
       "NEWNAME"},
      {"leading blanks kept, columns past 23 dropped",
       {"Y", " lower case name longer than 23", "Y"},
       NamePrompt + ConfirmationShown(2, " lower case name longer"),
       " lower case name longer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBank(dir, FiveMaterials);
    RunResult r =
        RunPeltori(dir.path(), Typed(Concat({{"", "", "C", "2"}, c.answers, KeepEverythingElse})));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_EQ(parts.size(), 2u);
    std::string expected = NumberPrompt + Shown(Entry(2, "BETA")) + NameQuestion + c.shown +
                           CommentBlockShown("second") + IsThisCorrectShown + HeadingShown(c.name);
    EXPECT_EQ(parts[0].substr(0, expected.size()), expected);

    std::vector<Material> after = FiveMaterials;
    after[1].name = c.name;
    // The material keeps its number under its new name.
    ExpectBankAfter(r.out, dir, after);  // the values stay with the material
  }
}

TEST(Change, CommentQuestionAndNewComment) {
  const std::string old = "second";
  struct Case {
    const char* what;
    std::vector<std::string> answers;  // from the comment question on
    std::string shown;                 // what follows the first question
    std::string comment;               // the comment afterwards
  };
  const std::string longComment = std::string(70, 'c') + "12345678";
  const Case cases[] = {
      {"Y keeps the comment", {"Y"}, "", old},
      {"an empty line keeps it", {""}, "", old},
      {"a lowercase n keeps it", {"n"}, "", old},
      {"N, a new comment and Y",
       {"N", "NEW COMMENT", "Y"},
       CommentPrompt + CommentBlockShown("NEW COMMENT") + IsThisCorrectShown,
       "NEW COMMENT"},
      {"N to the new comment asks again",
       {"N", "FIRST TRY", "N", "SECOND TRY", "Y"},
       CommentPrompt + CommentBlockShown("FIRST TRY") + IsThisCorrectShown + CommentPrompt +
           CommentBlockShown("SECOND TRY") + IsThisCorrectShown,
       "SECOND TRY"},
      // Any other answer about the new comment drops it and puts the bare
      // question about the stored comment.
      {"other answer, then Y keeps the stored comment",
       {"N", "DROPPED", "x", "Y"},
       CommentPrompt + CommentBlockShown("DROPPED") + IsThisCorrectShown + IsThisCorrectShown,
       old},
      {"other answer, then an empty line keeps it",
       {"N", "DROPPED", "", ""},
       CommentPrompt + CommentBlockShown("DROPPED") + IsThisCorrectShown + IsThisCorrectShown,
       old},
      {"other answer, then N asks for a new one",
       {"N", "DROPPED", "y", "N", "TAKEN", "Y"},
       CommentPrompt + CommentBlockShown("DROPPED") + IsThisCorrectShown + IsThisCorrectShown +
           CommentPrompt + CommentBlockShown("TAKEN") + IsThisCorrectShown,
       "TAKEN"},
      {"columns past 75 dropped",
       {"N", longComment, "Y"},
       CommentPrompt + CommentBlockShown(longComment.substr(0, 75)) + IsThisCorrectShown,
       longComment.substr(0, 75)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBank(dir, FiveMaterials);
    std::vector<std::string> tail(KeepEverythingElse.begin() + 1, KeepEverythingElse.end());
    RunResult r = RunPeltori(dir.path(), Typed(Concat({{"", "", "C", "2", "N"}, c.answers, tail})));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_EQ(parts.size(), 2u);
    std::string expected = NumberPrompt + Shown(Entry(2, "BETA")) + NameQuestion +
                           CommentBlockShown(old) + IsThisCorrectShown + c.shown +
                           HeadingShown("BETA");
    EXPECT_EQ(parts[0].substr(0, expected.size()), expected);
    std::vector<Material> after = FiveMaterials;
    after[1].comment = c.comment;
    EXPECT_EQ(dir.read("PELNAM"), BankNameFile(after));
  }
}

// The heading and the sheet follow each other with no pause, the correction
// loop follows at once, and its values go back into the material; values 21
// to 40 and the other materials stay as they were.
TEST(Change, CorrectedValuesReachTheValueFile) {
  TempDir dir;
  const std::vector<Material> bank = {
      {"ALPHA", "first", 1}, {"BETA", "second", 2}, {"GAMMA", "third", 3}};
  WriteBank(dir, bank);
  RunResult r = RunPeltori(dir.path(), Typed({"", "", "C", "3", "N", "Y", "", "3,850", "0,0", "",
                                              "Y", "20,1.5E7", "0,0", "", "N", "", "E"}));
  ASSERT_EQ(r.exitStatus, 0) << r.err;

  std::vector<std::string> before = TaggedValues(3);
  std::vector<std::string> once = before;
  once[2] = ".85000E+03";
  std::vector<std::string> twice = once;
  twice[19] = ".15000E+08";
  std::vector<std::string> parts = AfterEachMenu(r.out);
  ASSERT_EQ(parts.size(), 2u);
  std::string values = HeadingShown("GAMMA") + SheetShown(before) + CorrectionPrompt +
                       SheetShown(once) + MoreValues + CorrectionPrompt + SheetShown(twice) +
                       MoreValues;
  std::string lead = NumberPrompt + Shown(Entry(3, "GAMMA")) + NameQuestion +
                     CommentBlockShown("third") + IsThisCorrectShown;
  EXPECT_EQ(parts[0], lead + values);

  EXPECT_EQ(dir.read("PELNAM"), BankNameFile(bank));
  EXPECT_EQ(dir.read("PELDAT"),
            ValueRecord(TaggedValues(1)) + ValueRecord(TaggedValues(2)) + ValueRecord(twice));
}

}  // namespace
}  // namespace peltori::testing::ops
