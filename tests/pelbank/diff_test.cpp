// pelbank diff through the real program on hand-made pairs of banks: each
// kind of difference as a line, in the second bank's order, the same as CSV
// and JSON rows, and the statuses of diff(1).
#include <gtest/gtest.h>

#include <vector>

#include "support/bank_fixtures.h"
#include "support/run_program.h"
#include "support/saved_bank.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

MaterialRecord Pine(double conductivity = 0.14, double specificHeat = 2850) {
  return Material("PINE", "SOFT", {{1, conductivity}, {2, specificHeat}, {3, 640}});
}
MaterialRecord Oak() { return Material("OAK", "HARD", {{1, 0.17}, {2, 2380}, {3, 800}}); }
MaterialRecord Pvc() { return Material("PVC", "RIGID", {{1, 0.16}, {2, 1000}, {3, 1400}}); }
MaterialRecord Elm() { return Material("ELM", "", {{1, 0.15}, {2, 2000}, {3, 600}}); }

DataBank BankOf(std::vector<MaterialRecord> materials) {
  DataBank bank;
  for (const MaterialRecord& m : materials) bank.slot(++bank.count) = m;
  return bank;
}

struct DiffCase {
  const char* title;
  DataBank first;
  DataBank second;
  std::string lines;
};

TEST(PelbankDiff, EachDifferenceIsALineInTheSecondBanksOrder) {
  MaterialRecord pineNewComment = Pine();
  pineNewComment.comment.assign("SOFT, \"DRY\"");
  pineNewComment.values[21] = 1;
  const DiffCase cases[] = {
      {"equal", BankOf({Pine(), Oak(), Pvc()}), BankOf({Pine(), Oak(), Pvc()}), ""},
      {"two empty banks", BankOf({}), BankOf({}), ""},
      {"one value", BankOf({Pine(0.14, 2.85), Oak()}), BankOf({Pine(), Oak()}),
       "changed: \"PINE\": ZCOZZ SPECIFIC HEAT (J/KG DEG) .28500E+01 -> .28500E+04\n"},
      {"a value that rounds to the same stored text", BankOf({Pine(0.14)}),
       BankOf({Pine(0.140001)}), ""},
      {"the comment and an item past the catalogue", BankOf({Pine()}), BankOf({pineNewComment}),
       "changed: \"PINE\": COMMENT \"SOFT\" -> \"SOFT, \\\"DRY\\\"\"\n"
       "changed: \"PINE\": ITEM21 .00000E+00 -> .10000E+01\n"},
      {"one moved", BankOf({Pine(), Oak(), Pvc()}), BankOf({Oak(), Pine(), Pvc()}),
       "moved: \"OAK\" 2 -> 1\nmoved: \"PINE\" 1 -> 2\n"},
      {"one added and one removed", BankOf({Pine(), Pvc(), Oak()}), BankOf({Pine(), Oak(), Elm()}),
       "moved: \"OAK\" 3 -> 2\nadded: 3 \"ELM\"\nremoved: 2 \"PVC\"\n"},
      {"from an empty bank", BankOf({}), BankOf({Pine(), Oak()}),
       "added: 1 \"PINE\"\nadded: 2 \"OAK\"\n"},
      // A name given twice is matched in order of appearance.
      {"a repeated name", BankOf({Pine(0.12), Oak(), Pine(0.14)}),
       BankOf({Pine(0.12), Pine(0.15), Oak(), Pine(0.16)}),
       "moved: \"PINE\" 3 -> 2\n"
       "changed: \"PINE\": ZJOZZ THERMAL CONDUCTIVITY (W/M DEG K) .14000E+00 -> .15000E+00\n"
       "moved: \"OAK\" 2 -> 3\n"
       "added: 4 \"PINE\"\n"},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir first, second;
    SaveInto(first, c.first);
    SaveInto(second, c.second);
    const std::string names = first.read("PELNAM"), values = first.read("PELDAT");
    RunResult r = RunPelbank({"diff", first.path(), second.path()}, first.path());
    EXPECT_EQ(r.out, c.lines);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, c.lines.empty() ? 0 : 1);
    // A reader: nothing written, no lock file left.
    EXPECT_EQ(first.read("PELNAM"), names);
    EXPECT_EQ(first.read("PELDAT"), values);
    EXPECT_EQ(first.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
    EXPECT_FALSE(first.exists("PELNAM.lock"));
  }
}

// Names are matched with their padding blanks aside: a PELNAM written by
// hand with short lines holds the same bank as one a save wrote.
TEST(PelbankDiff, PaddingBlanksDoNotCount) {
  TempDir saved, byHand;
  SaveInto(saved, BankOf({Oak()}));
  byHand.write("PELNAM", "OAK" + std::string(20, ' ') + "HARD\n");
  byHand.write("PELDAT", "0.17      2380.     800.\n");  // a point: no implied decimals
  RunResult r = RunPelbank({"diff", saved.path(), byHand.path()}, saved.path());
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exitStatus, 0);
}

TEST(PelbankDiff, CsvAndJsonRowsOfTheSameDifferences) {
  TempDir first, second;
  MaterialRecord pine = Pine();
  pine.comment.assign("NEW");
  SaveInto(first, BankOf({Pine(0.14, 2.85), Pvc(), Oak()}));
  SaveInto(second, BankOf({pine, Oak(), Elm()}));
  RunResult csv = RunPelbank({"diff", "--format", "csv", first.path(), second.path()}, "/");
  EXPECT_EQ(csv.out,
            "CHANGE,NAME,NUMBER1,NUMBER2,KEY,OLD,NEW\r\n"
            "changed,\"PINE\",1,1,COMMENT,\"SOFT\",\"NEW\"\r\n"
            "changed,\"PINE\",1,1,ZCOZZ,.28500E+01,.28500E+04\r\n"
            "moved,\"OAK\",3,2,,,\r\n"
            "added,\"ELM\",,3,,,\r\n"
            "removed,\"PVC\",2,,,,\r\n");
  EXPECT_EQ(csv.exitStatus, 1);
  RunResult json = RunPelbank({"diff", "--format=json", first.path(), second.path()}, "/");
  EXPECT_EQ(json.out,
            "[\n"
            "{\"CHANGE\":\"changed\",\"NAME\":\"PINE\",\"NUMBER1\":1,\"NUMBER2\":1,\"KEY\":"
            "\"COMMENT\",\"OLD\":\"SOFT\",\"NEW\":\"NEW\"},\n"
            "{\"CHANGE\":\"changed\",\"NAME\":\"PINE\",\"NUMBER1\":1,\"NUMBER2\":1,\"KEY\":"
            "\"ZCOZZ\",\"OLD\":0.28500E+01,\"NEW\":0.28500E+04},\n"
            "{\"CHANGE\":\"moved\",\"NAME\":\"OAK\",\"NUMBER1\":3,\"NUMBER2\":2,\"KEY\":null,"
            "\"OLD\":null,\"NEW\":null},\n"
            "{\"CHANGE\":\"added\",\"NAME\":\"ELM\",\"NUMBER1\":null,\"NUMBER2\":3,\"KEY\":null,"
            "\"OLD\":null,\"NEW\":null},\n"
            "{\"CHANGE\":\"removed\",\"NAME\":\"PVC\",\"NUMBER1\":2,\"NUMBER2\":null,\"KEY\":null,"
            "\"OLD\":null,\"NEW\":null}\n"
            "]\n");
  EXPECT_EQ(json.exitStatus, 1);
  // Equal banks: the header alone, an empty array.
  RunResult same = RunPelbank({"diff", "--format", "csv", first.path(), first.path()}, "/");
  EXPECT_EQ(same.out, "CHANGE,NAME,NUMBER1,NUMBER2,KEY,OLD,NEW\r\n");
  EXPECT_EQ(same.exitStatus, 0);
  same = RunPelbank({"diff", "--format", "json", first.path(), first.path()}, "/");
  EXPECT_EQ(same.out, "[]\n");
  EXPECT_EQ(same.exitStatus, 0);
}

// Trouble is status 2 with nothing on standard output: a bank that does not
// load (check's error), a directory with no PELNAM, one that is not there;
// the first bank's trouble is told.
TEST(PelbankDiff, ABankThatCannotBeReadIsStatusTwo) {
  TempDir good, broken, none;
  SaveInto(good, BankOf({Pine(), Oak()}));
  broken.write("PELNAM", Fixture("pelbank/PELNAM.three_materials"));
  broken.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  none.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  const std::string brokenError = broken.path() +
                                  "/PELDAT:3:1: error: no record for material 3 \"PVC\": PELNAM "
                                  "has 3 materials, PELDAT only 2 records\n";
  const std::string noBank = "pelbank: no data bank in " + none.path() + " (no PELNAM there)\n";
  struct Case {
    std::string first, second, err;
  };
  const Case cases[] = {
      {good.path(), broken.path(), brokenError},
      {broken.path(), good.path(), brokenError},
      {none.path(), good.path(), noBank},
      {broken.path(), none.path(), brokenError},  // the first trouble
      {good.path(), good.path() + "/missing",
       "pelbank: cannot enter the directory " + good.path() +
           "/missing: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first + " " + c.second);
    RunResult r = RunPelbank({"diff", c.first, c.second}, "/");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitStatus, 2);
  }
  EXPECT_EQ(none.names(), (std::vector<std::string>{"PELDAT"}));  // nothing created
}

}  // namespace
}  // namespace peltori::testing
