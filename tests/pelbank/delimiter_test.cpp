// Tables of the spreadsheets that write a decimal comma: semicolons between
// the cells (--delimiter ';'), in export and import, through the real
// program; and the word an import gives such a table read without it.
#include <gtest/gtest.h>

#include "support/bank_fixtures.h"
#include "support/run_program.h"
#include "support/saved_bank.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

TEST(PelbankDelimiter, ExportWritesSemicolonsAndADecimalCommaInEveryNumber) {
  DataBank bank;
  bank.count = 2;
  bank.slot(1) = Material("PINE", "SOFT; DRY, \"OLD\"", {{1, 0.17}, {2, 2850}, {3, 640}});
  bank.slot(2) = Material("ODD", "", {{1, 0.2}, {2, 1000}, {3, 1}, {21, -12345}, {40, 1E150}});
  TempDir dir;
  SaveInto(dir, bank);
  RunResult r = RunPelbank({"export", "--delimiter", ";"}, dir.path());
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  std::string zeros;  // the 37 values after the first three
  for (int i = 0; i < 37; ++i) zeros += ";0,00000E+00";
  const std::string header =
      "NUMBER;NAME;COMMENT;ZJOZZ;ZCOZZ;VMOZZ;EB;XGAMMA;XGAMAS;CHI;QF;QVAP;"
      "ZKOPY;FCO2;FCO;FS;FHC;FH2O;AFIRE;ZKOIG;PSI;TBURN;ZUFZZ";
  ASSERT_EQ(r.out.substr(0, header.size()), header);
  std::string pine =
      "\r\n1;\"PINE\";\"SOFT; DRY, \"\"OLD\"\"\";0,17000E+00;0,28500E+04;0,64000E+03" + zeros +
      "\r\n";
  EXPECT_NE(r.out.find(pine), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(";0,20000E+00;0,10000E+04;0,10000E+01;"), std::string::npos);
  EXPECT_NE(r.out.find(";-0,1235E+05;"), std::string::npos);      // a negative value
  EXPECT_NE(r.out.find(";0,10000E+151\r\n"), std::string::npos);  // a three-digit exponent
  // The comma is the default, with points.
  EXPECT_EQ(RunPelbank({"export", "--delimiter", ","}, dir.path()).out,
            RunPelbank({"export"}, dir.path()).out);
}

TEST(PelbankDelimiter, ImportReadsADecimalCommaInEveryFormAPointTakes) {
  struct Case {
    const char* cell;
    const char* stored;  // VMOZZ as the save writes it; nullptr: an error
    const char* error;
  };
  const Case cases[] = {
      {"850", ".85000E+03", ""},
      {"0,85E3", ".85000E+03", ""},
      {",85000E+03", ".85000E+03", ""},
      {"8,5D2", ".85000E+03", ""},
      {"8,5+2", ".85000E+03", ""},
      {" 8 50,0 ", ".85000E+03", ""},
      {"\"850,5\"", ".85050E+03", ""},
      {"", ".00000E+00", ""},
      {"850.5", nullptr,
       "in.csv:2:5: error: column 2 (VMOZZ): \"850.5\" has a decimal point: with "
       "--delimiter ';' a number takes a decimal comma\n"},
      {"1.234,5", nullptr,
       "in.csv:2:5: error: column 2 (VMOZZ): \"1.234,5\" has a decimal point: with --delimiter ';' "
       "a number takes a decimal comma\n"},
      {"8,5,0", nullptr, "in.csv:2:5: error: column 2 (VMOZZ): \"8,5,0\" is not a number\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    TempDir dir;
    dir.write("in.csv", std::string("NAME;VMOZZ;ZJOZZ;ZCOZZ\r\nELM;") + c.cell + ";0,15;2000\r\n");
    RunResult r = RunPelbank({"import", "--delimiter", ";", "in.csv"}, dir.path());
    if (c.stored) {
      EXPECT_EQ(r.exitStatus, 0) << r.err;
      std::string values = dir.read("PELDAT");
      EXPECT_EQ(values.substr(0, 30), std::string(".15000E+00.20000E+04") + c.stored);
    } else {
      EXPECT_EQ(r.err, std::string(c.error) + "pelbank: nothing is imported\n");
      EXPECT_EQ(r.exitStatus, 2);
      EXPECT_FALSE(dir.exists("PELDAT"));
    }
  }
}

// A table of semicolons read with the default comma: one header cell that
// holds a ';' and no ',' gets the hint, and only it.
TEST(PelbankDelimiter, ATableOfSemicolonsReadWithCommasGetsTheHint) {
  const std::string hint =
      "in.csv:1:1: error: the table seems to be separated by semicolons: try --delimiter ';'\n"
      "pelbank: nothing is imported\n";
  const std::pair<const char*, std::string> cases[] = {
      {"NAME;ZJOZZ\r\nPINE;0,15\r\n", hint},
      {"\xEF\xBB\xBFNAME;VMOZZ;ZCOZZ\nPINE;640;2850\n", hint},
      // A header that holds a comma is no table of semicolons.
      {"NAME;ZJOZZ,VMOZZ\nPINE,640\n",
       "in.csv:1:1: error: column 1: \"NAME;ZJOZZ\" is no column of the bank (NUMBER, NAME, "
       "COMMENT, ZJOZZ to ZUFZZ, ITEM21 to ITEM40)\n"
       "in.csv:1:1: error: the header has no NAME column\n"
       "pelbank: nothing is imported\n"},
  };
  for (const auto& [csv, err] : cases) {
    SCOPED_TRACE(csv);
    TempDir dir;
    dir.write("PELNAM", Fixture("pelbank/PELNAM.two_materials"));
    dir.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
    dir.write("in.csv", csv);
    RunResult r = RunPelbank({"import", "in.csv"}, dir.path());
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(dir.read("PELDAT"), Fixture("pelbank/PELDAT.two_materials"));
  }
}

// The spreadsheet round trip: export with semicolons, one value changed
// with a decimal comma as a spreadsheet writes it, import, and diff tells
// that one change and no other.
TEST(PelbankDelimiter, SpreadsheetRoundTripChangesTheOneValue) {
  TempDir bank, before, table;
  bank.write("PELNAM", Fixture("../../examples/PELNAM"));
  bank.write("PELDAT", Fixture("../../examples/PELDAT"));
  before.write("PELNAM", Fixture("../../examples/PELNAM"));
  before.write("PELDAT", Fixture("../../examples/PELDAT"));
  RunResult exported = RunPelbank({"export", "--delimiter=;", bank.path()}, table.path());
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;
  // PINE (material 3): its conductivity, the fourth cell, 0,14000E+00 -> 0,15.
  std::string csv = exported.out;
  size_t row = csv.find("\r\n3;\"PINE");
  ASSERT_NE(row, std::string::npos);
  size_t cell = csv.find(";0,14000E+00;", row);
  ASSERT_NE(cell, std::string::npos);
  csv.replace(cell, 13, ";0,15;");
  table.write("bank.csv", csv);

  RunResult imported =
      RunPelbank({"import", "--delimiter", ";", "bank.csv", bank.path()}, table.path());
  EXPECT_EQ(imported.exitStatus, 0) << imported.err;
  EXPECT_EQ(imported.err, "");
  EXPECT_NE(imported.out.find("replace material 3 \"PINE\"\n  ZJOZZ .14000E+00 -> .15000E+00\n"),
            std::string::npos)
      << imported.out;
  RunResult diff = RunPelbank({"diff", before.path(), bank.path()}, table.path());
  EXPECT_EQ(diff.out,
            "changed: \"PINE\": ZJOZZ THERMAL CONDUCTIVITY (W/M DEG K) .14000E+00 -> .15000E+00\n");
  EXPECT_EQ(diff.exitStatus, 1);
  // The table as exported imports back to the same bank.
  table.write("again.csv", exported.out);
  imported = RunPelbank({"import", "--delimiter", ";", "again.csv", before.path()}, table.path());
  EXPECT_EQ(imported.exitStatus, 0) << imported.err;
  EXPECT_EQ(before.read("PELDAT"), Fixture("../../examples/PELDAT"));
  EXPECT_EQ(before.read("PELNAM"), Fixture("../../examples/PELNAM"));
}

}  // namespace
}  // namespace peltori::testing
