// Add through the real program: the screen it writes, the questions that
// come again, the values it refuses, and the bank files after Exit.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/add_dialogue.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::add {
namespace {

// Item 5's lines from its first sheet line up to item 6's first line.
std::string Item5Dialogue(const std::string& out) {
  return Between(out, SheetLine(5, Zero), SheetLine(6, Zero));
}

// One entry of the material list: the number in three columns, a blank,
// the name in 23.
std::string Entry(int number, std::string_view name) {
  std::string n = std::to_string(number);
  return std::string(3 - n.size(), ' ') + n + " " + Padded(name, 23);
}

TEST(Add, WholeDialogueOnAnEmptyBank) {
  TempDir dir;
  AddScript script;
  RunResult run = RunPeltori(dir.path(), WholeRun(script));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::string expected =
      Shown({" Enter name of the  NEW MATERIAL: THE NAME SHOULD START IN COLUMN 1.", "", ""}) +
      Shown({" The new material name is", "       1 STEEL                  ",
             " Is this correct? (Y/N)"}) +
      Shown({" Enter new comments (75 charactrs max)", " Current material comment is", "",
             " Mild steel                                                                 ", "",
             " Is this correct? (Y/N)"});
  // The first item in full, as a check of the helpers that build the rest.
  ASSERT_EQ(SheetLine(1, Zero),
            "\n 1  ZJOZZ      .00000E+00   THERMAL CONDUCTIVITY (W/M DEG K)     ");
  ASSERT_EQ(ValueQuestion(1),
            "\nWHAT VALUE DO YOU WANT FOR THE THERMAL CONDUCTIVITY (W/M DEG K)     ?"
            "\nTHE FORMAT IS F15.5\n");
  for (int item = 1; item <= 20; ++item)
    expected += SheetLine(item, Zero) + ValueQuestion(item) + SheetLine(item, DefaultField(item));
  expected += Shown({"", "", " Recapitulation of data for this material", ""});
  for (int item = 1; item <= 20; ++item) expected += SheetLine(item, DefaultField(item));
  expected += Shown({" Press \"RETURN\" <CR> to continue", " Any corrections? ans (Y/N)"});

  EXPECT_EQ(Between(run.out, MenuPrompt, ListHeader), expected);
  // The list afterwards holds the new material alone.
  EXPECT_EQ(
      Between(run.out, Shown(" to be changed):") + "\n", MenuPrompt),
      Shown({"  1 STEEL                  ", " Press \"RETURN\" <CR> to continue"}) +
          Shown(" This program has SIX use options:") +
          Shown({"   A) Add a material to the data bank ",
                 "   C) Change material data already in the bank ", "   D) Delete a material ",
                 "   E) Exit program; write data base to disk file",
                 "   S) Sort (alphabetize) the data bank ", "   V) View a material in the bank"}));

  EXPECT_EQ(dir.read("PELNAM"), NameRecord("STEEL", "Mild steel") + Terminator);
  EXPECT_EQ(ValueFields(dir.read("PELDAT"), 1), DefaultFields());  // items 21 to 40 zero
  EXPECT_EQ(dir.read("PELDAT").size(), 402u);
}

TEST(Add, OnABankOfSevenTheNewMaterialIsNumberEightAndLast) {
  TempDir dir;
  PutSevenMaterials(dir);
  AddScript script;
  script.name = "WOOL\nY\n";
  RunResult run = RunPeltori(dir.path(), WholeRun(script, /*bankEmpty=*/false));
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  EXPECT_NE(run.out.find(Shown({" The new material name is", "       8 WOOL                   "})),
            std::string::npos);
  // The second list: materials 7 and 8 on its last record.
  size_t added = run.out.find(Shown(" Any corrections? ans (Y/N)"));
  EXPECT_EQ(Between(run.out, Shown(" to be changed):") + "\n", Shown(" Press"), added),
            Shown({Entry(1, "ALUMINIUM") + Entry(2, "BRICK") + Entry(3, "CONCRETE"),
                   Entry(4, "GYPSUM BOARD") + Entry(5, "OAK") + Entry(6, "PINE"),
                   Entry(7, "POLYURETHANE FOAM") + Entry(8, "WOOL")}));

  // The seven stay as they were; the new one follows them.
  std::string names = Fixture("dialogue/PELNAM.seven_materials");
  std::string values = Fixture("dialogue/PELDAT.seven_materials");
  names.resize(names.size() - 25);  // without the terminator
  EXPECT_EQ(dir.read("PELNAM"), names + NameRecord("WOOL", "Mild steel") + Terminator);
  std::string saved = dir.read("PELDAT");
  EXPECT_EQ(saved.substr(0, values.size()), values);
  EXPECT_EQ(ValueFields(saved, 8), DefaultFields());
  EXPECT_EQ(saved.size(), values.size() + 402);
}

// The name is asked for until one that is not blank is confirmed with Y: N
// asks for the name again, any other answer asks the same question again.
TEST(Add, NameConfirmation) {
  struct Case {
    std::string lines;
    std::string savedName;
    int prompts;        // name prompts shown
    int confirmations;  // confirmation questions shown
    int refusals;       // blank names refused
  };
  const std::vector<Case> cases = {
      {"STEEL\nY\n", "STEEL", 1, 1, 0},
      {"STEEL\nYES\n", "STEEL", 1, 1, 0},
      {"STEEL\nN\nIRON\nY\n", "IRON", 2, 2, 0},
      {"STEEL\nNO\nIRON\nY\n", "IRON", 2, 2, 0},
      {"STEEL\ny\nY\n", "STEEL", 1, 2, 0},
      {"STEEL\nn\n\n Y\nX\nY\n", "STEEL", 1, 5, 0},
      {"\nSTEEL\nY\n", "STEEL", 2, 1, 1},
      {"                              \n\nSTEEL\nN\n   \nIRON\nY\n", "IRON", 5, 2, 3},
  };
  const std::string prompt =
      Shown({" Enter name of the  NEW MATERIAL: THE NAME SHOULD START IN COLUMN 1.", "", ""});
  const std::string refused = Shown(" A BLANK NAME CANNOT BE STORED.");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TempDir dir;
    AddScript script;
    script.name = c.lines;
    RunResult run = RunPeltori(dir.path(), WholeRun(script));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Occurrences(run.out, prompt), c.prompts);
    EXPECT_EQ(Occurrences(run.out, Shown(" The new material name is")), c.confirmations);
    EXPECT_EQ(Occurrences(run.out, refused), c.refusals);
    // A refusal comes right after the blank name, and the prompt right after it.
    EXPECT_EQ(Occurrences(run.out, prompt + refused), c.refusals);
    EXPECT_EQ(Occurrences(run.out, refused + prompt), c.refusals);
    EXPECT_EQ(FileRecord(dir.read("PELNAM"), 1) + "\r\n", NameRecord(c.savedName, "Mild steel"));
  }
}

// Only Y takes the comment; any other answer asks for the comment again.
TEST(Add, CommentConfirmation) {
  struct Case {
    std::string lines;
    std::string savedComment;
    int prompts;
  };
  const std::vector<Case> cases = {
      {"Mild steel\nY\n", "Mild steel", 1},
      {"Mild steel\nN\nCast iron\nY\n", "Cast iron", 2},
      {"Mild steel\ny\nCast iron\nYes\n", "Cast iron", 2},
      {"Mild steel\n\n\nX\nX\n Y\nMild steel\nY\n", "Mild steel", 4},
      {"\nY\n", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TempDir dir;
    AddScript script;
    script.comment = c.lines;
    RunResult run = RunPeltori(dir.path(), WholeRun(script));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Occurrences(run.out, Shown(" Enter new comments (75 charactrs max)") +
                                       Shown(" Current material comment is")),
              c.prompts);
    EXPECT_EQ(FileRecord(dir.read("PELNAM"), 1) + "\r\n", NameRecord("STEEL", c.savedComment));
  }
}

// A name keeps its first 23 characters and a comment its first 75, leading
// blanks and lowercase letters included, on the screen and in the file.
TEST(Add, NameAndCommentAreCutToTheirFields) {
  const std::string longName = "  Polyvinyl chloride, rigid sheet";  // 33 characters
  const std::string longComment = " " + std::string(70, 'c') + "12345" + "cut off here";
  TempDir dir;
  AddScript script;
  script.name = longName + "\nY\n";
  script.comment = longComment + "\nY\n";
  RunResult run = RunPeltori(dir.path(), WholeRun(script));
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  const std::string name = "  Polyvinyl chloride, r";
  const std::string comment = " " + std::string(70, 'c') + "1234";
  EXPECT_NE(run.out.find(Shown("       1 " + name) + Shown(" Is this correct? (Y/N)")),
            std::string::npos);
  EXPECT_NE(run.out.find(Shown(" " + comment) + "\n"), std::string::npos);
  EXPECT_EQ(FileRecord(dir.read("PELNAM"), 1), name + comment);
}

// What item 5 shows and keeps for each kind of input; item 6 follows with
// the next line.
TEST(Add, ValueInput) {
  struct Case {
    std::string typed;  // the lines typed at item 5
    // Item 5's screen after its first line: "Q" the question, "N" the
    // refusal of a negative value, any other piece the item's line showing
    // that value field.
    std::vector<std::string> dialogue;
    std::string item5;  // item 5 as saved
  };
  const std::string z = Zero, f15 = ".15000E+01";
  const std::vector<Case> cases = {
      {"1.5\n", {"Q", f15}, f15},
      // A typo after the number: nothing stored, the question again.
      {"1.5x\n/\n", {"Q", z, "Q", z}, z},
      {"1.5x\n7\n", {"Q", z, "Q", ".70000E+01"}, ".70000E+01"},
      {"12abc\n/\n", {"Q", z, "Q", z}, z},
      {"abc\n/\n", {"Q", z, "Q", z}, z},
      {"/\n", {"Q", z}, z},  // a slash leaves zero
      {",\n", {"Q", z}, z},
      {"1.5 2.5\n", {"Q", f15}, f15},  // 2.5 is not item 6's
      {"1.5,2.5\n", {"Q", f15}, f15},
      {"\n   \n1.5\n", {"Q", f15}, f15},  // empty lines are passed over
      {"1.5E7\n", {"Q", ".15000E+08"}, ".15000E+08"},
      {"-2\n1.5\n", {"Q", "N", z, "Q", f15}, f15},  // negative refused
      {"-1.5E-3\n/\n", {"Q", "N", z, "Q", z}, z},
      {"-2.5x\n/\n", {"Q", z, "Q", z}, z},  // a failed read: no refusal, nothing kept
      {"-0\n", {"Q", z}, z},
      {"1E400\n1.5\n", {"Q", z, "Q", f15}, f15},
      {"1E-400\n/\n", {"Q", z, "Q", z}, z},
      {"1.5.3\n/\n", {"Q", z, "Q", z}, z},
      {"Y\n/\n", {"Q", z, "Q", z}, z},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempDir dir;
    AddScript script;
    script.values[4] = c.typed;
    RunResult run = RunPeltori(dir.path(), WholeRun(script));
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    // After a question, the next piece is the line as the read left it.
    std::string expected;
    for (const std::string& piece : c.dialogue) {
      if (piece == "Q")
        expected += ValueQuestion(5);
      else if (piece == "N")
        expected += Shown(" NEGATIVE VALUES CANNOT BE STORED.");
      else
        expected += SheetLine(5, piece);
    }
    EXPECT_EQ(Item5Dialogue(run.out), expected);

    std::vector<std::string> fields = DefaultFields();
    fields[4] = c.item5;
    EXPECT_EQ(ValueFields(dir.read("PELDAT"), 1), fields);
  }
}

// Only N stores the values as entered; any other answer enters the
// correction loop.
TEST(Add, AnyCorrectionsIsAnNTest) {
  const std::string prompt =
      Shown({" Enter index number of item to be changed followed by a comma,",
             " followed by the new value (F15.5).  Enter 0,0 to end changes."});
  struct Case {
    std::string lines;
    bool loop;
  };
  const std::vector<Case> cases = {
      {"N\n", false},
      {"NO\n", false},
      {"Y\n3,1.5\n0,0\n\nN\n", true},
      {"n\n3,1.5\n0,0\n\nN\n", true},
      {"\n3,1.5\n0,0\n\nN\n", true},
      {" N\n3,1.5\n0,0\n\nN\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TempDir dir;
    AddScript script;
    script.corrections = c.lines;
    RunResult run = RunPeltori(dir.path(), WholeRun(script));
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Occurrences(run.out, Shown(" Any corrections? ans (Y/N)") + prompt), c.loop ? 1 : 0);
    std::vector<std::string> fields = DefaultFields();
    if (c.loop) fields[2] = ".15000E+01";
    EXPECT_EQ(ValueFields(dir.read("PELDAT"), 1), fields);
  }
}

// The end of input at a value ends the program through the failure report
// and leaves the bank files as they were.
TEST(Add, EndOfInputAtAValue) {
  struct Case {
    std::string what;
    std::string lines;  // after the menu answer A
    long record;        // console read statements: 2 pauses, the menu, 4 answers, the values
  };
  const std::vector<Case> cases = {
      {"at item 1", "STEEL\nY\nMild\nY\n", 8},
      {"at item 3", "STEEL\nY\nMild\nY\n1\n2\n", 10},
      {"after a failed read", "STEEL\nY\nMild\nY\n1\nabc\n", 10},
      {"after empty lines", "STEEL\nY\nMild\nY\n1\n\n\n", 9},
      {"at item 20",
       "STEEL\nY\nMild\nY\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n"
       "17\n18\n19\n",
       27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PutSevenMaterials(dir);
    RunResult run = RunPeltori(dir.path(), "\n\nA\n" + c.lines);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(run.err, EndOfInputReport(c.record));
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(dir.read("PELNAM"), Fixture("dialogue/PELNAM.seven_materials"));
    EXPECT_EQ(dir.read("PELDAT"), Fixture("dialogue/PELDAT.seven_materials"));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

// With 50 materials A says so and the list comes again; Exit then writes
// the same 50 back.
TEST(Add, FullBank) {
  std::string names, values;
  for (int n = 1; n <= 50; ++n) {
    names += NameRecord("MATERIAL " + std::to_string(n), "held");
    for (int item = 1; item <= 40; ++item) values += item <= 20 ? DefaultField(item) : Zero;
    values += "\r\n";
  }
  names += Terminator;
  TempDir dir;
  dir.write("PELNAM", names);
  dir.write("PELDAT", values);
  RunResult run = RunPeltori(dir.path(), "\n\nA\n\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(Between(run.out, MenuPrompt, ListHeader), Shown(" The data bank is full."));
  EXPECT_EQ(Occurrences(run.out, ListHeader), 2);
  EXPECT_EQ(run.out.find("Enter name of the"), std::string::npos);
  EXPECT_EQ(dir.read("PELNAM"), names);
  EXPECT_EQ(dir.read("PELDAT"), values);
}

}  // namespace
}  // namespace peltori::testing::add
