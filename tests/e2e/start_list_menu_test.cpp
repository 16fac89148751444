// The start of the program through the real program: the start screen, the
// material list, what loading tells the user, and the menu's answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::screens {
namespace {

// The whole screen of one run, byte for byte: no files, the pause, the
// empty bank, the menu, Exit. The helpers that build the other tests'
// screens are checked against it.
TEST(Start, WholeScreenOfARunOnNoFiles) {
  TempDir dir;
  RunResult run = RunPeltori(dir.path(), "\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string expected =
      "\n\n\n"
      "\n                    PELTORI"
      "\n           VERSION 1.0 - MAY 5, 1988"
      "\n\n"
      "\nData bank of materials and their fire properties."
      "\nIts files PELNAM and PELDAT are read by the ORLIX fire simulation programs."
      "\n\n\n"
      "\n****>  ALL INPUT SHOULD BE IN CAPITAL LETTERS"
      "\n\n"
      "\nThis program creates and maintains a data base of materials and their"
      "\nfire properties for use by the QTV/Talvorn fire simulation programs (ORLIX)."
      "\nThere are two files:"
      "\n  PELNAM holds the names of the materials whose"
      "\n             properties are stored."
      "\n  PELDAT holds the stored data."
      "\n\n"
      "\nPress \"RETURN\" <CR> to continue"
      "\nThe data bank is empty."
      "\nThis program has SIX use options:"
      "\n  A) Add a material to the data bank "
      "\n  C) Change material data already in the bank "
      "\n  D) Delete a material "
      "\n  E) Exit program; write data base to disk file"
      "\n  S) Sort (alphabetize) the data bank "
      "\n  V) View a material in the bank"
      "\nEnter your choice: A, C, D, E, S or V"
      "\n";
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(StartToExit({}), expected);
}

TEST(Start, WholeScreenOfARunWithFourMaterials) {
  TempDir dir;
  dir.write("PELNAM", NameFile({"ALUMINIUM", "BRICK", "CONCRETE", "OAK"}));
  dir.write("PELDAT", ValueFile(4));
  RunResult run = RunPeltori(dir.path(), "\n\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string afterOpening =
      "\nMaterial names currently in the data bank (jot down the number(s) of items"
      "\nto be changed):"
      "\n"
      "\n 1 ALUMINIUM                2 BRICK                    3 CONCRETE               "
      "\n 4 OAK                    "
      "\nPress \"RETURN\" <CR> to continue";
  EXPECT_EQ(run.out, Opening + afterOpening + Menu + "\n");
  EXPECT_EQ(StartToExit({"ALUMINIUM", "BRICK", "CONCRETE", "OAK"}), run.out);
}

// A run that ends at the menu, before Exit: what loading left on disk.
TEST(Start, NoFilesCreatesAnEmptyNameFileAndNoValueFile) {
  TempDir dir;
  RunResult run = RunPeltori(dir.path(), "\n");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.out, Opening + BankEmpty + Menu + "\n");
  EXPECT_EQ(run.err, EndOfInputReport(2));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"PELNAM"});
  EXPECT_EQ(dir.read("PELNAM"), "");
}

struct EmptyBankCase {
  const char* what;
  std::string nameFile;
};

void PrintTo(const EmptyBankCase& c, std::ostream* os) { *os << c.what; }

class EmptyBank : public ::testing::TestWithParam<EmptyBankCase> {};

TEST_P(EmptyBank, ShowsTheEmptyNoticeAndTheMenuWithoutAList) {
  TempDir dir;
  dir.write("PELNAM", GetParam().nameFile);
  RunResult run = RunPeltori(dir.path(), "\n");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.out, Opening + BankEmpty + Menu + "\n");
  EXPECT_EQ(run.err, EndOfInputReport(2));
  // The value file is not looked at: not created, not needed.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"PELNAM"});
  EXPECT_EQ(dir.read("PELNAM"), GetParam().nameFile);
}

INSTANTIATE_TEST_SUITE_P(
    NameFiles, EmptyBank,
    ::testing::Values(EmptyBankCase{"empty", ""},
                      EmptyBankCase{"terminator", Fixture("bank/PELNAM.terminator_only")},
                      EmptyBankCase{"terminator_lf", std::string(23, ' ') + "\n"},
                      EmptyBankCase{"empty_lines", "\r\n\r\n"},
                      EmptyBankCase{"blank_line_no_line_end", "   "}),
    [](const auto& info) { return std::string(info.param.what); });

struct ListCase {
  int count;
  std::vector<std::string> records;  // the entry records as the program builds them
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.count << " materials"; }

class ListOf : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListOf, ThreeEntriesARecord) {
  const ListCase& c = GetParam();
  std::vector<std::string> names = MaterialNames(c.count);
  TempDir dir;
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(c.count));
  RunResult run = RunPeltori(dir.path(), "\n\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::string entries;
  for (const std::string& record : c.records) entries += Shown(record);
  EXPECT_EQ(run.out, Opening + ListHeader + entries + Pause + Menu + "\n");
  EXPECT_EQ(ListEntries(names), entries);
}

std::vector<std::string> FiftyRecords() {
  std::vector<std::string> records;
  auto entry = [](int n) { return Entry(n, "MATERIAL " + std::to_string(n)); };
  for (int k = 1; k <= 16; ++k)
    records.push_back(entry(3 * k - 2) + entry(3 * k - 1) + entry(3 * k));
  records.push_back(entry(49) + entry(50));
  return records;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ListOf,
    ::testing::Values(
        ListCase{1, {"  1 MATERIAL 1             "}},
        ListCase{2, {"  1 MATERIAL 1               2 MATERIAL 2             "}},
        ListCase{
            3,
            {"  1 MATERIAL 1               2 MATERIAL 2               3 MATERIAL 3             "}},
        ListCase{
            4,
            {"  1 MATERIAL 1               2 MATERIAL 2               3 MATERIAL 3             ",
             "  4 MATERIAL 4             "}},
        ListCase{50, FiftyRecords()}),
    [](const auto& info) { return std::to_string(info.param.count); });

TEST(List, FiftyMaterialsEndWithTheRecordOfMaterials49And50) {
  std::vector<std::string> records = FiftyRecords();
  ASSERT_EQ(records.size(), 17u);
  EXPECT_EQ(records[0].size(), 81u);
  EXPECT_EQ(records[16], " 49 MATERIAL 49             50 MATERIAL 50            ");
}

TEST(List, NamesAreShownExactlyAsStored) {
  TempDir dir;
  dir.write("PELNAM", Fixture("bank/PELNAM.names_as_typed"));
  dir.write("PELDAT", ValueFile(3));
  RunResult run = RunPeltori(dir.path(), "\n\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, Opening + ListHeader +
                         Shown("  1  LEADING BLANK           2 lower case               3 "
                               "TWENTY-THREE CHARACTERS") +
                         Pause + Menu + "\n");
}

// What loading found and could not load is told before the empty notice
// or the list; the list shows what was loaded.
struct NoticeCase {
  const char* what;
  std::string nameFile;
  int valueRecords;
  std::string notices;  // as shown
  std::vector<std::string> loaded;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.what; }

class LoadNotice : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(LoadNotice, ComesAfterThePauseAndBeforeTheList) {
  const NoticeCase& c = GetParam();
  TempDir dir;
  dir.write("PELNAM", c.nameFile);
  dir.write("PELDAT", ValueFile(c.valueRecords));
  RunResult run = RunPeltori(dir.path(), c.loaded.empty() ? "\nE\n" : "\n\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, StartToExit(c.loaded, c.notices));
}

std::string NamesThen(int n, const std::string& rest) {
  return NameFile(MaterialNames(n), /*terminator=*/false) + rest;
}

INSTANTIATE_TEST_SUITE_P(
    NameFiles, LoadNotice,
    ::testing::Values(
        NoticeCase{"fifty_and_terminator", NameFile(MaterialNames(50)), 50, "", MaterialNames(50)},
        NoticeCase{"fifty_without_terminator", NamesThen(50, ""), 50, "", MaterialNames(50)},
        NoticeCase{"fifty_one", NamesThen(51, ""), 51, PastCapacityNotice, MaterialNames(50)},
        NoticeCase{"sixty", NameFile(MaterialNames(60)), 60, PastCapacityNotice, MaterialNames(50)},
        NoticeCase{"fifty_blank_then_one", NamesThen(50, Terminator + NameRecord("LATE")), 51,
                   AfterBlankNameNotice, MaterialNames(50)},
        NoticeCase{"blank_record_in_middle",
                   Fixture("bank/PELNAM.materials_after_a_blank_name"),
                   3,
                   AfterBlankNameNotice,
                   {"ALPHA", "BETA"}},
        NoticeCase{"empty_first_line", "\r\n" + NameFile({"ALPHA"}), 1, AfterBlankNameNotice, {}},
        NoticeCase{"blanks_after_terminator", NamesThen(2, Terminator + Terminator + "\r\n   \r\n"),
                   2, "", MaterialNames(2)},
        NoticeCase{"blank_name_with_comment_then_end",
                   NamesThen(2, NameRecord("", "only a comment")), 2, "", MaterialNames(2)},
        // A Ctrl-Z ends the file; what it hides is told, last of the notices.
        NoticeCase{"ctrl_z_between_materials", NamesThen(2, "\x1a" + NameRecord("HIDDEN")), 3,
                   AfterEndMarkNotice, MaterialNames(2)},
        NoticeCase{"ctrl_z_closing_the_file", NameFile(MaterialNames(2)) + "\x1a\r\n", 2, "",
                   MaterialNames(2)},
        NoticeCase{"every_notice",
                   NamesThen(51, Terminator + NameRecord("LATE") + "\x1a" + NameRecord("HIDDEN")),
                   51, PastCapacityNotice + AfterBlankNameNotice + AfterEndMarkNotice,
                   MaterialNames(50)},
        NoticeCase{
            "ctrl_z_in_an_empty_bank", "\x1a" + NameFile({"HIDDEN"}), 0, AfterEndMarkNotice, {}}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- The menu ---------------------------------------------------------

// Answers that are none of the six letters: the list comes again, and
// nothing else happens.
class UnknownAnswer : public ::testing::TestWithParam<const char*> {};

TEST_P(UnknownAnswer, ShowsTheListAgain) {
  std::vector<std::string> names = {"ALPHA", "BETA"};
  TempDir dir;
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(2));
  RunResult run = RunPeltori(dir.path(), "\n\n" + std::string(GetParam()) + "\n\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, Opening + List(names) + Menu + List(names) + Menu + "\n");
}

TEST_P(UnknownAnswer, WithAnEmptyBankShowsTheHeaderAloneAndThePause) {
  TempDir dir;
  RunResult run = RunPeltori(dir.path(), "\n" + std::string(GetParam()) + "\n\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, Opening + BankEmpty + Menu + ListHeader + Pause + Menu + "\n");
  EXPECT_EQ(dir.read("PELNAM"), Terminator);
}

// A test name for each answer line.
std::string AnswerName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name;
  for (const char* c = info.param; *c != '\0'; ++c) {
    if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))
      name += *c;
    else if (*c == ' ')
      name += "_blank_";
    else if (*c == '\t')
      name += "_tab_";
    else if (*c == '\r')
      name += "_cr";
    else if (*c == '\n')
      name += "_lf";
    else
      name += '_' + std::to_string(static_cast<int>(*c)) + '_';
  }
  return name.empty() ? "empty" : name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Answers, UnknownAnswer,
                         ::testing::Values("e", " E", "", "a", "x", "1", "\tE", "exit"),
                         AnswerName);

// Answers whose first character is E: Exit, whatever follows it.
class ExitAnswer : public ::testing::TestWithParam<const char*> {};

TEST_P(ExitAnswer, EndsTheProgramAsEDoes) {
  std::vector<std::string> names = {"ALPHA"};
  TempDir dir;
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(1));
  RunResult run = RunPeltori(dir.path(), std::string("\n\n") + GetParam());
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, StartToExit(names));
  EXPECT_EQ(dir.read("PELNAM"), NameFile(names));
  EXPECT_EQ(dir.read("PELDAT"), ValueFile(1));
}

INSTANTIATE_TEST_SUITE_P(Answers, ExitAnswer,
                         ::testing::Values("E\n", "EXIT\n", "E.\n", "E\r\n", "E\r",
                                           "E" /* no line end */, "E\nX\n" /* X never read */),
                         AnswerName);

TEST(Pause, AnyLineOnlyContinues) {
  std::vector<std::string> names = {"ALPHA"};
  TempDir dir;
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(1));
  const std::string longLine(5000, 'E');
  RunResult run = RunPeltori(dir.path(), "E\nN\nx\n" + longLine + "\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // Start pause E, list pause N, menu x: the list again, its pause the long
  // line; then Exit.
  EXPECT_EQ(run.out, Opening + List(names) + Menu + List(names) + Menu + "\n");
}

TEST(Console, LineEndsOfEveryKindEndAnAnswer) {
  std::vector<std::string> names = {"ALPHA"};
  TempDir dir;
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(1));
  // CR LF, lone CR, lone LF: pause, pause, menu x, pause, E.
  RunResult run = RunPeltori(dir.path(), "\r\n\rx\n\r\nE");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, Opening + List(names) + Menu + List(names) + Menu + "\n");
}

TEST(Console, LargeInputIsReadLineByLine) {
  // Many unknown answers, each followed by the list's pause: the screen
  // and the input both exceed any pipe buffer.
  std::vector<std::string> names = MaterialNames(50);
  TempDir dir;
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(50));
  std::string input = "\n\n";
  std::string expected = Opening + List(names) + Menu;
  for (int i = 0; i < 200; ++i) {
    input += std::string(1000, 'x') + "\n\n";
    expected += List(names) + Menu;
  }
  RunResult run = RunPeltori(dir.path(), input + "E\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, expected + "\n");
}

}  // namespace
}  // namespace peltori::testing::screens
