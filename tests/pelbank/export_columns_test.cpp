// The tables of pelbank export as a spreadsheet shows them: names and
// comments without their padding blanks, which the import gives back, and
// the columns that --columns names, in its order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bank_fixtures.h"
#include "support/run_program.h"
#include "support/saved_bank.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

// Names and comments with blanks before them, inside them and none at all.
DataBank BlankEdgedBank() {
  DataBank bank;
  bank.count = 3;
  bank.slot(1) = Material("  LEADING", "  two blanks before", {{1, 0.17}, {2, 1000}, {3, 800}});
  // Each pair is an item number and its value. Item 25 lies beyond the items with keys of their
  // own, so a round trip that dropped the ITEM columns would show here.
  bank.slot(2) = Material("INNER  BLANKS", "", {{1, 0.12}, {2, 2800}, {3, 500}, {25, 7}});
  bank.slot(3) = Material("FULL NAME OF 23 COLUMNS", std::string(75, 'C'), {{3, 7850}});
  return bank;
}

// A bank is saved in one directory, exported, and imported from that text into an empty one.
// Comparing both saved files byte for byte shows that the padding left out of the table is put
// back and that blanks at the front or inside are kept.
TEST(PelbankTrimmedTables, RoundTripsAreByteExact) {
  const std::vector<std::vector<std::string>> exports = {{"export"},
                                                         {"export", "--delimiter", ";"}};
  for (const std::vector<std::string>& arguments : exports) {
    SCOPED_TRACE(arguments.size());
    TempDir original, copy;
    SaveInto(original, BlankEdgedBank());
    RunResult exported = RunPelbank(arguments, original.path());
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    std::vector<std::string> importing = {"import", "-"};
    // The import must be told of the same delimiter as the export, as the table then has
    // semicolons and decimal commas. The option goes between the command and the \"-\" that reads
    // standard input.
    if (arguments.size() > 1) importing.insert(importing.begin() + 1, {"--delimiter", ";"});
    RunResult imported = RunPelbank(importing, copy.path(), exported.out);
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    EXPECT_EQ(copy.read("PELNAM"), original.read("PELNAM"));
    EXPECT_EQ(copy.read("PELDAT"), original.read("PELDAT"));
  }
}

TEST(PelbankTrimmedTables, NamesAndCommentsLoseOnlyTheirPadding) {
  TempDir dir;
  SaveInto(dir, BlankEdgedBank());
  // CSV rows begin with NUMBER, NAME and COMMENT although only VMOZZ is asked for. An empty
  // comment is still written as a pair of quotes.
  RunResult csv = RunPelbank({"export", "--columns", "VMOZZ"}, dir.path());
  EXPECT_EQ(csv.out,
            "NUMBER,NAME,COMMENT,VMOZZ\r\n"
            "1,\"  LEADING\",\"  two blanks before\",.80000E+03\r\n"
            "2,\"INNER  BLANKS\",\"\",.50000E+03\r\n"
            "3,\"FULL NAME OF 23 COLUMNS\",\"" +
                std::string(75, 'C') + "\",.78500E+04\r\n");
  // JSON objects begin with NAME and COMMENT, but NUMBER is left out here because --columns does
  // not name it.
  RunResult json = RunPelbank({"export", "--format", "json", "--columns", "VMOZZ"}, dir.path());
  EXPECT_EQ(json.out,
            "[\n"
            "{\"NAME\":\"  LEADING\",\"COMMENT\":\"  two blanks before\",\"VMOZZ\":0.80000E+03},\n"
            "{\"NAME\":\"INNER  BLANKS\",\"COMMENT\":\"\",\"VMOZZ\":0.50000E+03},\n"
            "{\"NAME\":\"FULL NAME OF 23 COLUMNS\",\"COMMENT\":\"" +
                std::string(75, 'C') +
                "\",\"VMOZZ\":0.78500E+04}\n"
                "]\n");
}

TEST(PelbankColumnsOption, WritesTheKeysNamedInTheirOrder) {
  TempDir dir;
  dir.write("PELNAM", Fixture("pelbank/PELNAM.two_materials"));
  dir.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  // The word named stands for the twenty items with keys of their own, in item order; ITEM21 to
  // ITEM40 are not among them.
  std::string named = "NUMBER,NAME,COMMENT";
  for (const char* key :
       {"ZJOZZ", "ZCOZZ", "VMOZZ", "EB",  "XGAMMA", "XGAMAS", "CHI",   "QF",  "QVAP",  "ZKOPY",
        "FCO2",  "FCO",   "FS",    "FHC", "FH2O",   "AFIRE",  "ZKOIG", "PSI", "TBURN", "ZUFZZ"})
    named += std::string(",") + key;
  struct Case {
    std::vector<std::string> arguments;
    std::string firstLines;  // the header and the first row (CSV), the first object (JSON)
  };
  // In CSV the three leading columns keep their place, so naming NUMBER after ITEM40 does not move
  // it. In JSON only NAME and COMMENT are fixed: ZJOZZ,NUMBER,COMMENT puts NUMBER after ZJOZZ.
  // Without --columns, JSON writes NUMBER first.
  const Case cases[] = {
      {{"--columns", "VMOZZ,ZJOZZ"},
       "NUMBER,NAME,COMMENT,VMOZZ,ZJOZZ\r\n1,\"PINE\",\"SOFT WOOD, "
       "DRY\",.50000E+03,.12000E+00\r\n"},
      {{"--columns=NAME,COMMENT,ITEM40,NUMBER,ITEM21"},
       "NUMBER,NAME,COMMENT,ITEM40,ITEM21\r\n1,\"PINE\",\"SOFT WOOD, "
       "DRY\",.00000E+00,.00000E+00\r\n"},
      {{"--columns", "NAME"}, "NUMBER,NAME,COMMENT\r\n1,\"PINE\",\"SOFT WOOD, DRY\"\r\n"},
      {{"--columns", "named"}, named + "\r\n1,\"PINE\",\"SOFT WOOD, DRY\",.12000E+00,"},
      {{"--columns", "ZCOZZ", "--delimiter", ";"},
       "NUMBER;NAME;COMMENT;ZCOZZ\r\n1;\"PINE\";\"SOFT WOOD, DRY\";0,28000E+04\r\n"},
      {{"--format", "json", "--columns", "VMOZZ"},
       "[\n{\"NAME\":\"PINE\",\"COMMENT\":\"SOFT WOOD, DRY\",\"VMOZZ\":0.50000E+03},\n"},
      {{"--format", "json", "--columns", "ZJOZZ,NUMBER,COMMENT"},
       "[\n{\"NAME\":\"PINE\",\"COMMENT\":\"SOFT WOOD, "
       "DRY\",\"ZJOZZ\":0.12000E+00,\"NUMBER\":1},\n"},
      {{"--format", "json", "--columns", "NAME,COMMENT"},
       "[\n{\"NAME\":\"PINE\",\"COMMENT\":\"SOFT WOOD, DRY\"},\n"},
      {{"--format", "json"},
       "[\n{\"NUMBER\":1,\"NAME\":\"PINE\",\"COMMENT\":\"SOFT WOOD, DRY\",\"ZJOZZ\":0.12000E+00,"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"export"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(arguments[1] + " " + arguments.back());
    RunResult r = RunPelbank(arguments, dir.path());
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Only the beginning is compared, since the cases give just the first lines. Output shorter
    // than that makes substr return what there is, and the comparison fails without an exception.
    EXPECT_EQ(r.out.substr(0, c.firstLines.size()), c.firstLines);
  }
  // A table of some columns imports back into the bank it came from with
  // no change.
  RunResult some = RunPelbank({"export", "--columns", "named"}, dir.path());
  // The table goes back through standard input into the same directory. It has no ITEM21 to ITEM40
  // columns, and their absence must not count as a change.
  RunResult again = RunPelbank({"import", "-"}, dir.path(), some.out);
  EXPECT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_EQ(again.out,
            "unchanged material 1 \"PINE\"\nunchanged material 2 \"OAK\"\n"
            "nothing changes\n");
}

TEST(PelbankColumnsOption, EveryUsageError) {
  TempDir dir;
  dir.write("PELNAM", Fixture("pelbank/PELNAM.two_materials"));
  dir.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  std::string usage = RunPelbank({}, dir.path()).err;
  // A run without arguments gives one line of error and then the usage. Dropping that first line
  // leaves the text expected after each error below.
  usage = usage.substr(usage.find('\n') + 1);
  const std::string keys = "(NUMBER, NAME, COMMENT, ZJOZZ to ZUFZZ, ITEM21 to ITEM40, or named)";
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // Keys are taken exactly, so the blank after a comma makes \" VMOZZ\" unknown. The pair named,EB
  // is a repeat because named already covers EB. An empty list, a comma at the end and a missing
  // value share one message. A format that takes no columns is refused whether --format comes
  // before or after --columns.
  const Case cases[] = {
      {{"--columns", "DENSITY"}, "--columns: unknown key \"DENSITY\" " + keys},
      {{"--columns", "zjozz"}, "--columns: unknown key \"zjozz\" " + keys},
      {{"--columns", "ITEM41"}, "--columns: unknown key \"ITEM41\" " + keys},
      {{"--columns", "ZJOZZ, VMOZZ"}, "--columns: unknown key \" VMOZZ\" " + keys},
      {{"--columns", "ZJOZZ,ZJOZZ"}, "--columns: ZJOZZ is named twice"},
      {{"--columns", "named,EB"}, "--columns: EB is named twice"},
      {{"--columns", "NUMBER,NUMBER"}, "--columns: NUMBER is named twice"},
      {{"--columns", "NAME,NAME"}, "--columns: NAME is named twice"},
      {{"--columns", ""},
       "--columns needs keys apart by commas: NUMBER, NAME, COMMENT, ZJOZZ to ZUFZZ, ITEM21 to "
       "ITEM40, or named"},
      {{"--columns", "ZJOZZ,"},
       "--columns needs keys apart by commas: NUMBER, NAME, COMMENT, ZJOZZ to ZUFZZ, ITEM21 to "
       "ITEM40, or named"},
      {{"--columns"},
       "--columns needs keys apart by commas: NUMBER, NAME, COMMENT, ZJOZZ to "
       "ZUFZZ, ITEM21 to ITEM40, or named"},
      {{"--columns", "EB", "--columns", "FS"}, "--columns is given twice"},
      {{"--format", "fds", "--columns", "EB"},
       "--columns is for the csv and json formats, not fds"},
      {{"--columns", "EB", "--format", "cfast", "--thickness", "0.01"},
       "--columns is for the csv and json formats, not cfast"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"export"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.error);
    RunResult r = RunPelbank(arguments, dir.path());
    EXPECT_EQ(r.exitStatus, 2);
    // An error must leave standard output empty, so that no part of a table reaches a file or
    // pipe.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pelbank: " + c.error + "\n" + usage);
  }
  // Import and the other commands take no --columns.
  RunResult r = RunPelbank({"import", "--columns", "EB", "in.csv"}, dir.path());
  // The test never writes in.csv, so this message also shows that the options are checked before
  // the table is opened.
  EXPECT_EQ(r.err, "pelbank: unknown option --columns for import\n" + usage);
  EXPECT_EQ(r.exitStatus, 2);
}

}  // namespace
}  // namespace peltori::testing
