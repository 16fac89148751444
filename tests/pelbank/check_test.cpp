// pelbank check: one small bank per rule, with the exact report and status.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "support/bank_fixtures.h"

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

struct CheckCase {
  const char* title;
  const char* nameFixture;   // nullptr: no PELNAM
  const char* valueFixture;  // nullptr: no PELDAT
  const char* report;
  int status;
};

const CheckCase Cases[] = {
    {"clean bank", "pelbank/PELNAM.two_materials", "pelbank/PELDAT.two_materials", "", 0},
    {"empty bank", "bank/PELNAM.terminator_only", nullptr, "", 0},
    {"no PELNAM", nullptr, "pelbank/PELDAT.two_materials",
     "PELNAM:1:1: warning: PELNAM is missing: peltori would create it empty and start with an "
     "empty bank\n",
     1},
    {"materials after a blank name", "pelbank/PELNAM.after_blank_name",
     "pelbank/PELDAT.two_materials",
     "PELNAM:4:1: warning: material \"LOST ONE\" comes after the blank name on line 3 and is not "
     "loaded\n"
     "PELNAM:6:1: warning: material \"LOST TWO\" comes after the blank name on line 3 and is not "
     "loaded\n",
     1},
    {"materials past the 50th", "pelbank/PELNAM.fifty_two_materials",
     "pelbank/PELDAT.fifty_materials",
     "PELNAM:51:1: warning: material \"MATERIAL 51\" is past the 50th and is not loaded\n"
     "PELNAM:52:1: warning: material \"MATERIAL 52\" is past the 50th and is not loaded\n",
     1},
    {"too few PELDAT records", "pelbank/PELNAM.three_materials", "pelbank/PELDAT.two_materials",
     "PELDAT:3:1: error: no record for material 3 \"PVC\": PELNAM has 3 materials, PELDAT only 2 "
     "records\n",
     2},
    {"no PELDAT behind materials", "pelbank/PELNAM.two_materials", nullptr,
     "PELDAT:1:1: error: PELDAT is missing, and PELNAM has 2 materials: peltori would create it "
     "empty and stop\n",
     2},
    {"fields that are not numbers, each record", "pelbank/PELNAM.three_materials",
     "pelbank/PELDAT.not_a_number",
     "PELDAT:2:21: error: item 3 (VMOZZ) of material 2 \"OAK\" is not a number\n"
     "PELDAT:3:1: error: item 1 (ZJOZZ) of material 3 \"PVC\" is not a number\n",
     2},
    {"values beyond a double", "pelbank/PELNAM.two_materials", "pelbank/PELDAT.beyond_double",
     "PELDAT:1:11: error: item 2 (ZCOZZ) of material 1 \"PINE\" is too large for a double\n"
     "PELDAT:2:1: error: item 1 (ZJOZZ) of material 2 \"OAK\" is not zero but too small for a "
     "double\n",
     2},
    {"negative values, items 1 to 40", "pelbank/PELNAM.two_materials", "pelbank/PELDAT.negative",
     "PELDAT:1:241: warning: item 25 of material 1 \"PINE\" is negative (-.1000E+01): peltori "
     "refuses negative values at its prompts\n"
     "PELDAT:2:31: warning: item 4 (EB) of material 2 \"OAK\" is negative (-.1235E+05): peltori "
     "refuses negative values at its prompts\n",
     1},
    // Names are compared in all 23 columns as they stand: case and leading
    // blanks count.
    {"two materials of one name", "pelbank/PELNAM.same_names", "pelbank/PELDAT.five_materials",
     "PELNAM:3:1: warning: material 3 \"PINE\" has the same name as material 1 (line 1)\n", 1},
    {"PELDAT records of no material", "pelbank/PELNAM.two_materials",
     "pelbank/PELDAT.three_materials",
     "PELDAT:3:1: warning: record 3 belongs to no material (PELNAM has 2) and is not loaded\n", 1},
    // A Ctrl-Z ends PELNAM: the materials it hides are told at the mark.
    {"materials after an end-of-file mark", "bank/PELNAM.ctrl_z", "pelbank/PELDAT.two_materials",
     "PELNAM:2:5: warning: an end-of-file mark (Ctrl-Z) hides the rest of the file: peltori "
     "loads nothing after it, and a save would drop it\n",
     1},
    {"an end-of-file mark at the start of a line", "pelbank/PELNAM.ctrl_z_at_line_start",
     "pelbank/PELDAT.two_materials",
     "PELNAM:3:1: warning: an end-of-file mark (Ctrl-Z) hides the rest of the file: peltori "
     "loads nothing after it, and a save would drop it\n",
     1},
    // Warnings of both files and an error: PELNAM first, each file by line.
    {"warnings and errors together", "pelbank/PELNAM.same_names", "pelbank/PELDAT.not_a_number",
     "PELNAM:3:1: warning: material 3 \"PINE\" has the same name as material 1 (line 1)\n"
     "PELDAT:2:21: error: item 3 (VMOZZ) of material 2 \"OAK\" is not a number\n"
     "PELDAT:3:1: error: item 1 (ZJOZZ) of material 3 \"PINE\" is not a number\n"
     "PELDAT:4:1: error: no record for material 4 \"pine\": PELNAM has 5 materials, PELDAT only 3 "
     "records\n",
     2},
};

TEST(PelbankCheck, EachRuleWithItsReportAndStatus) {
  for (const CheckCase& c : Cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    std::optional<std::string> names, values;
    if (c.nameFixture) dir.write("PELNAM", *(names = Fixture(c.nameFixture)));
    if (c.valueFixture) dir.write("PELDAT", *(values = Fixture(c.valueFixture)));
    RunResult r = RunPelbank({"check"}, dir.path());
    EXPECT_EQ(r.out, c.report);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, c.status);
    // A check changes nothing and creates no file that is missing.
    EXPECT_EQ(dir.exists("PELNAM"), names.has_value());
    EXPECT_EQ(dir.exists("PELDAT"), values.has_value());
    if (names) {
      EXPECT_EQ(dir.read("PELNAM"), *names);
    }
    if (values) {
      EXPECT_EQ(dir.read("PELDAT"), *values);
    }
    EXPECT_EQ(dir.names().size(), size_t(names.has_value()) + size_t(values.has_value()));
  }
}

TEST(PelbankCheck, NamesTheFilesOfTheDirectoryGiven) {
  TempDir dir;
  dir.write("PELNAM", Fixture("pelbank/PELNAM.three_materials"));
  dir.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  TempDir elsewhere;
  RunResult r = RunPelbank({"check", dir.path()}, elsewhere.path());
  EXPECT_EQ(r.out, dir.path() +
                       "/PELDAT:3:1: error: no record for material 3 \"PVC\": PELNAM has 3 "
                       "materials, PELDAT only 2 records\n");
  EXPECT_EQ(r.exitStatus, 2);

  r = RunPelbank({"check", dir.path() + "/missing"}, elsewhere.path());
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("cannot enter the directory " + dir.path() + "/missing"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.exitStatus, 2);
}

// Names in messages: padding blanks dropped, quotes and control bytes shown.
TEST(PelbankCheck, ShowsNamesWithQuotesAndControlBytesEscaped) {
  TempDir dir;
  std::string name = std::string("A\"B\\C\tD");
  name.resize(23, ' ');
  std::string record = name + std::string(75, ' ') + "\r\n";
  dir.write("PELNAM", record + record);
  dir.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  RunResult r = RunPelbank({"check"}, dir.path());
  EXPECT_EQ(r.out,
            "PELNAM:2:1: warning: material 2 \"A\\\"B\\\\C\\x09D\" has the same name as material "
            "1 (line 1)\n");
}

// A control byte in a name or comment is warned at the byte, once for
// each; a TAB is none.
TEST(PelbankCheck, WarnsOfControlBytesInNamesAndComments) {
  for (char byte : {'\0', '\x1B', '\x07', '\x7F', '\t'}) {
    const std::string b(1, byte);
    SCOPED_TRACE(static_cast<int>(byte));
    TempDir dir;
    dir.write("PELNAM", NameRecord("PINE") + NameRecord("A" + b + "B" + b, "xy" + b));
    dir.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
    RunResult r = RunPelbank({"check", dir.path() + "/"}, dir.path());
    if (byte == '\t') {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.exitStatus, 0);
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(byte));
    const std::string material = dir.path() + "/PELNAM:2:";
    const std::string name = std::string("material 2 \"A") + hex + "B" + hex + "\": ";
    EXPECT_EQ(r.out, material + "2: warning: " + name + "a control byte (" + hex +
                         ") in its name\n" + material + "26: warning: " + name +
                         "a control byte (" + hex + ") in its comment\n");
    EXPECT_EQ(r.exitStatus, 1);
  }
}

// A PELNAM that is a link into a directory that is not there is a bank
// that peltori fails to start on, not an empty one; a link to a file not
// made yet, in a directory that is there, is one that it creates.
TEST(PelbankCheck, APelnamLinkIntoAMissingDirectoryIsAnError) {
  TempDir dir, table;
  table.write("in.csv", "NAME\nELM\n");
  ASSERT_EQ(::symlink((dir.path() + "/gone/PELNAM").c_str(), dir.pathOf("PELNAM").c_str()), 0);
  const std::string error =
      "PELNAM:1:1: error: PELNAM is a link into a missing directory: peltori cannot create it\n";
  RunResult r = RunPelbank({"check"}, dir.path());
  EXPECT_EQ(r.out, error);
  EXPECT_EQ(r.exitStatus, 2);
  r = RunPelbank({"import", table.pathOf("in.csv")}, dir.path());
  EXPECT_EQ(r.err, error);
  EXPECT_EQ(r.exitStatus, 2);
  r = RunPeltori(dir.path(), "\n");
  EXPECT_NE(r.err.find("Cannot open or create the file, File=PELNAM"), std::string::npos) << r.err;
  EXPECT_EQ(r.exitStatus, 4);

  TempDir other;
  ASSERT_EQ(::symlink(other.pathOf("PELNAM").c_str(), dir.pathOf("PELNAM.new").c_str()), 0);
  ASSERT_EQ(::rename(dir.pathOf("PELNAM.new").c_str(), dir.pathOf("PELNAM").c_str()), 0);
  r = RunPelbank({"check"}, dir.path());
  EXPECT_EQ(r.out,
            "PELNAM:1:1: warning: PELNAM is missing: peltori would create it empty and start with "
            "an empty bank\n");
  EXPECT_EQ(r.exitStatus, 1);
}

// What a save would lose without a word: each warned at its place.
TEST(PelbankCheck, WarnsOfWhatASaveWouldLose) {
  std::string name = std::string("PINE") + std::string(19, ' ');
  std::string comment = std::string("SOFT WOOD") + std::string(66, ' ');
  std::string record = name + comment;  // 98 columns
  std::string oak = std::string("OAK") + std::string(20, ' ') + comment;
  // A handbook material: conductivity, specific heat and density.
  std::string full = ".12000E+00.28000E+04.50000E+03";
  for (int item = 3; item < 40; ++item) full += ".00000E+00";
  struct Case {
    const char* what;
    std::string names;
    std::string values;
    std::string report;
  };
  const Case cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF" + record + "\r\n", full + "\r\n",
       "PELNAM:1:1: warning: a UTF-8 byte-order mark begins the file: it becomes part of the first "
       "name and shifts its comment by three columns\n"
       "PELNAM:1:99: warning: the record is 101 columns long: peltori reads 98, and a save drops "
       "the rest\n"},
      {"a name record past column 98", record + "LOST\r\n" + oak + "\r\n",
       full + "\r\n" + full + "\r\n",
       "PELNAM:1:99: warning: the record is 102 columns long: peltori reads 98, and a save drops "
       "the rest\n"},
      {"a value record of whole fields", record + "\r\n", full.substr(0, 200) + "\r\n",
       "PELDAT:1:201: warning: the record of material 1 \"PINE\" has 200 of 400 columns: items 21 "
       "to 40 read as 0\n"},
      {"a value field cut by the line end", record + "\r\n" + oak + "\r\n",
       full + "\r\n" + full.substr(0, 395) + "\r\n",
       "PELDAT:2:391: warning: item 40 of material 2 \"OAK\" is cut by the line end after column "
       "395: it reads as a different number\n"},
      {"a cut field and the items after it", record + "\r\n", full.substr(0, 25),
       "PELDAT:1:21: warning: item 3 (VMOZZ) of material 1 \"PINE\" is cut by the line end after "
       "column 25: it reads as a different number\n"
       "PELDAT:1:21: warning: material 1 \"PINE\": VMOZZ .50000E+00 KG/M3 is below 1: looks like "
       "g/cm3\n"
       "PELDAT:1:26: warning: the record of material 1 \"PINE\" has 25 of 400 columns: items 4 to "
       "40 read as 0\n"},
      {"the same as a save writes them", record + "\r\n" + std::string(23, ' ') + "\r\n",
       full + "\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("PELNAM", c.names);
    dir.write("PELDAT", c.values);
    RunResult r = RunPelbank({"check"}, dir.path());
    EXPECT_EQ(r.out, c.report);
    EXPECT_EQ(r.exitStatus, c.report.empty() ? 0 : 1);
  }
}

// A bank file that is no regular file is an error of every command, found
// before anything is read from it: a FIFO does not hold the command (one
// that hung would be killed by the runner and fail).
TEST(PelbankCommands, RefuseABankFileThatIsNoRegularFile) {
  struct Case {
    const char* what;
    const char* file;
    int (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"PELNAM a link to /dev/null", "PELNAM",
       [](const std::string& p) { return ::symlink("/dev/null", p.c_str()); }},
      {"PELNAM a FIFO", "PELNAM", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644); }},
      {"PELDAT a FIFO", "PELDAT", [](const std::string& p) { return ::mkfifo(p.c_str(), 0644); }},
      {"PELDAT a directory", "PELDAT",
       [](const std::string& p) { return ::mkdir(p.c_str(), 0755); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir, table;
    table.write("in.csv", "NAME\nELM\n");
    if (std::string(c.file) == "PELDAT")
      dir.write("PELNAM", Fixture("pelbank/PELNAM.two_materials"));
    ASSERT_EQ(c.make(dir.pathOf(c.file)), 0);
    const std::string error = std::string(c.file) + ":1:1: error: Not a regular file\n";
    RunResult r = RunPelbank({"check"}, dir.path());
    EXPECT_EQ(r.out, error);
    EXPECT_EQ(r.exitStatus, 2);
    r = RunPelbank({"export"}, dir.path());
    EXPECT_EQ(r.err, error);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitStatus, 2);
    r = RunPelbank({"import", table.pathOf("in.csv")}, dir.path());
    EXPECT_EQ(r.err, error);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(dir.names().size(), std::string(c.file) == "PELDAT" ? 2u : 1u);  // nothing created
  }
}

}  // namespace
}  // namespace peltori::testing
