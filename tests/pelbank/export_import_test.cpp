// pelbank export and import through the real program: the round trip, the
// exact exported text, import's checks, and its use of the bank's save.
#include <gtest/gtest.h>

#include "support/bank_fixtures.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include "bank/bank_files.h"
#include "pelbank/bank_in_dir.h"
#include "pelbank/import_fixture.h"
#include "support/fault_injector.h"
#include "support/run_program.h"
#include "support/saved_bank.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

// A bank that shows what a round trip must keep: names with leading blanks,
// lower case, commas, quotes and a Latin-1 byte; values of every size;
// items 21 to 40; all 50 slots.
DataBank VariedBank() {
  DataBank bank;
  const char* names[] = {
      "PINE",    " LEADING BLANK",         "lower case", "COMMA, IN NAME", "QUOTE \"Q\"",
      "caf\xE9", "12345678901234567890123"};
  for (int i = 1; i <= BankCapacity; ++i) {
    std::string name = i <= 7 ? names[i - 1] : "MATERIAL " + std::to_string(i);
    MaterialRecord m = Material(name, i % 2 ? "COMMENT, WITH \"QUOTES\" AND  BLANKS" : "");
    double values[] = {0,       1,        0.5,     12345.678, 12344.5,
                       1.5E7,   2.5E-3,   1E150,   1E-120,    1.7976931348623157E308,
                       99999.5, 0.999996, 3.0E-308};
    for (int item = 1; item <= ValuesPerMaterial; ++item)
      m.values[item] = values[(item + i) % std::size(values)];
    bank.slot(i) = m;
  }
  bank.count = BankCapacity;
  return bank;
}

std::string Zeros(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += ",.00000E+00";
  return s;
}

const std::string Header =
    "NUMBER,NAME,COMMENT,ZJOZZ,ZCOZZ,VMOZZ,EB,XGAMMA,XGAMAS,CHI,QF,QVAP,ZKOPY,FCO2,FCO,FS,FHC,"
    "FH2O,AFIRE,ZKOIG,PSI,TBURN,ZUFZZ,ITEM21,ITEM22,ITEM23,ITEM24,ITEM25,ITEM26,ITEM27,ITEM28,"
    "ITEM29,ITEM30,ITEM31,ITEM32,ITEM33,ITEM34,ITEM35,ITEM36,ITEM37,ITEM38,ITEM39,ITEM40\r\n";

// What follows "warning: " on each line, sorted: the same findings told at
// other places.
std::vector<std::string> WarningTexts(const std::string& report) {
  std::vector<std::string> texts;
  size_t start = 0;
  for (size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = report.substr(start, end - start);
    size_t at = line.find(": warning: ");
    texts.push_back(at == std::string::npos ? line : line.substr(at + 11));
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

TEST(PelbankRoundTrip, ExportThenImportIntoAnEmptyDirectoryGivesTheSameFiles) {
  TempDir original;
  SaveInto(original, VariedBank());
  RunResult exported = RunPelbank({"export"}, original.path());
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;

  TempDir table, copy;
  table.write("bank.csv", exported.out);
  RunResult imported = RunPelbank({"import", table.pathOf("bank.csv"), copy.path()}, table.path());
  ASSERT_EQ(imported.exitStatus, 0) << imported.err;
  // The bank's odd values break physical rules: the import warns of each
  // as check does of the bank it came from, and takes them all.
  EXPECT_EQ(WarningTexts(imported.err), WarningTexts(RunPelbank({"check"}, original.path()).out));
  EXPECT_NE(imported.err, "");
  EXPECT_EQ(copy.read("PELNAM"), original.read("PELNAM"));
  EXPECT_EQ(copy.read("PELDAT"), original.read("PELDAT"));
  EXPECT_EQ(copy.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));

  // The same through standard input, into the current directory.
  TempDir piped;
  imported = RunPelbank({"import", "-"}, piped.path(), exported.out);
  ASSERT_EQ(imported.exitStatus, 0) << imported.err;
  EXPECT_EQ(piped.read("PELNAM"), original.read("PELNAM"));
  EXPECT_EQ(piped.read("PELDAT"), original.read("PELDAT"));
}

TEST(PelbankExport, CsvHasTheHeaderAndEachMaterialAsTheBankHoldsIt) {
  TempDir dir;
  dir.write("PELNAM", Fixture("pelbank/PELNAM.two_materials"));
  dir.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  RunResult r = RunPelbank({"export", "--format", "csv"}, dir.path());
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.err, "");
  // The name and the comment without their padding blanks.
  EXPECT_EQ(r.out, Header + "1,\"PINE\",\"SOFT WOOD, DRY\",.12000E+00,.28000E+04,.50000E+03" +
                       Zeros(37) + "\r\n" +
                       "2,\"OAK\",\"HARD WOOD\",.17000E+00,.24000E+04,.75000E+03" + Zeros(37) +
                       "\r\n");
  EXPECT_EQ(RunPelbank({"export"}, dir.path()).out, r.out);  // csv is the default

  // An empty bank: the header alone, and no file created.
  TempDir empty;
  empty.write("PELNAM", std::string(23, ' ') + "\r\n");
  r = RunPelbank({"export"}, empty.path());
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, Header);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(empty.names(), (std::vector<std::string>{"PELNAM"}));
  EXPECT_EQ(RunPelbank({"export", "--format=json"}, empty.path()).out, "[]\n");
}

// A directory with no PELNAM holds no bank: exporting it is an error, not
// an empty table, and nothing is created.
TEST(PelbankExport, ADirectoryWithNoBankIsAnError) {
  TempDir none, elsewhere;
  none.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  for (const char* format : {"csv", "json"}) {
    SCOPED_TRACE(format);
    RunResult r = RunPelbank({"export", "--format", format}, none.path());
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pelbank: no data bank in the current directory (no PELNAM there)\n");
    r = RunPelbank({"export", "--format", format, none.path()}, elsewhere.path());
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "pelbank: no data bank in " + none.path() + " (no PELNAM there)\n");
  }
  EXPECT_EQ(none.names(), (std::vector<std::string>{"PELDAT"}));
}

TEST(PelbankExport, JsonIsAnArrayOfObjectsWithValidStringsAndNumbers) {
  DataBank bank;
  bank.count = 2;
  bank.slot(1) =
      Material("A\"B\\C\tcaf\xE9 \xC3\xA9", "x", {{1, 12345.678}, {3, -2.5E-3}, {21, 1E150}});
  bank.slot(2) = Material("OAK", "", {{40, 1.7976931348623157E308}});
  TempDir dir;
  SaveInto(dir, bank);
  RunResult r = RunPelbank({"export", "--format", "json", dir.path()}, dir.path());
  EXPECT_EQ(r.exitStatus, 0) << r.err;

  std::string first =
      "{\"NUMBER\":1,\"NAME\":\"A\\\"B\\\\C\\tcaf\\u00E9 \xC3\xA9"
      "\",\"COMMENT\":\"x\",\"ZJOZZ\":0.12346E+05,\"ZCOZZ\":0.00000E+00,\"VMOZZ\":-0.2500E-02,";
  EXPECT_EQ(r.out.substr(0, 2), "[\n");
  EXPECT_EQ(r.out.substr(2, first.size()), first);
  EXPECT_NE(r.out.find(",\"ITEM21\":0.10000E+151,"), std::string::npos);
  EXPECT_NE(r.out.find(",\"ITEM40\":0.17976E+309}\n]\n"), std::string::npos);
  EXPECT_NE(r.out.find("},\n{\"NUMBER\":2,\"NAME\":\"OAK"), std::string::npos);
}

TEST_F(PelbankImport, EveryProblemIsNamedByLineAndColumnAndNothingChanges) {
  struct Case {
    const char* title;
    std::string csv;
    std::string errors;
  };
  const Case cases[] = {
      {"values",
       "NAME,VMOZZ,ZCOZZ\r\n"
       "ELM,abc,1\r\n"
       "ASH,-5,1e400\r\n"
       "FIR,\"3,5\",1E-400\r\n",
       "in.csv:2:5: error: column 2 (VMOZZ): \"abc\" is not a number\n"
       "in.csv:3:5: warning: column 2 (VMOZZ): \"-5\" is negative (-.5000E+01): peltori "
       "refuses negative values at its prompts\n"
       "in.csv:3:8: error: column 3 (ZCOZZ): \"1e400\" is too large for a double\n"
       "in.csv:4:5: error: column 2 (VMOZZ): \"3,5\" is not a number\n"
       "in.csv:4:11: error: column 3 (ZCOZZ): \"1E-400\" is not zero but too small for a "
       "double\n"},
      {"names and comments",
       "COMMENT,NAME\n"
       "ok,\n"
       "ok,\"   \"\n"
       "\"two\nlines\",X\n"
       "ok,\"A\rB\"\n"
       "\"\x1A\",Z\n",
       "in.csv:2:4: error: column 2 (NAME): the name is empty\n"
       "in.csv:3:4: error: column 2 (NAME): the name is all blanks, which PELNAM reads as the "
       "end of the bank\n"
       "in.csv:4:1: error: column 1 (COMMENT): the comment holds a line end or a Ctrl-Z, which "
       "PELNAM cannot hold\n"
       "in.csv:6:4: error: column 2 (NAME): the name holds a line end or a Ctrl-Z, which "
       "PELNAM cannot hold\n"
       "in.csv:8:1: error: column 1 (COMMENT): the comment holds a line end or a Ctrl-Z, which "
       "PELNAM cannot hold\n"},
      {"header", "NAME,VMOZZ,DENSITY,VMOZZ\n",
       "in.csv:1:12: error: column 3: \"DENSITY\" is no column of the bank (NUMBER, NAME, "
       "COMMENT, ZJOZZ to ZUFZZ, ITEM21 to ITEM40)\n"
       "in.csv:1:20: error: column 4: VMOZZ is given twice (column 2)\n"},
      {"no name column", "COMMENT,VMOZZ\nx,1\n",
       "in.csv:1:1: error: the header has no NAME column\n"},
      {"empty table", "", "in.csv:1:1: error: no header row\n"},
      {"fields per row", "NAME,VMOZZ\nELM,1,2\nASH\n",
       "in.csv:2:7: error: the row has 3 fields, the header 2\n"
       "in.csv:3:1: error: the row has 1 fields, the header 2\n"},
      {"malformed quotes", "NAME,COMMENT\nELM,\"no end\n",
       "in.csv:2:5: error: the quote that opens this field is never closed\n"},
      {"a name twice", "NAME\nELM\nASH\nELM\n",
       "in.csv:4:1: error: the name \"ELM\" is given on line 2 too\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    RunResult r = import(c.csv);
    EXPECT_EQ(r.err, c.errors + "pelbank: nothing is imported\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitStatus, 2);
    expectUnchanged();
  }
}

TEST_F(PelbankImport, AtMostFiftyMaterialsAfterwards) {
  std::string csv = "NAME\nPINE\n";  // replaces material 1: not one more
  for (int i = 1; i <= 48; ++i) csv += "NEW " + std::to_string(i) + "\n";
  RunResult r = import(csv, {"--dry-run"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  csv += "ONE TOO MANY\nTWO TOO MANY\nNEW 3\n";
  r = import(csv);
  EXPECT_EQ(r.err,
            "in.csv:51:1: error: \"ONE TOO MANY\" would be material 51: the bank holds at most "
            "50 materials, and no later row adds one\n"
            "in.csv:53:1: error: the name \"NEW 3\" is given on line 5 too\n"
            "pelbank: nothing is imported\n");
  EXPECT_EQ(r.exitStatus, 2);
  expectUnchanged();
}

// A table far past what a bank holds is read to its end, row by row, and
// refused at the first row that does not fit; what is reported stays
// bounded however long the table.
TEST_F(PelbankImport, AMillionRowsAreRefusedAtTheFirstThatDoesNotFit) {
  std::string csv = "NAME\n";
  csv.reserve(20'000'000);
  for (int i = 1; i <= 1'000'000; ++i) csv.append("M ").append(std::to_string(i)).append("\n");
  RunResult r = import(csv);  // 2 in the bank, then 48 more fit
  EXPECT_EQ(r.err,
            "in.csv:50:1: error: \"M 49\" would be material 51: the bank holds at most 50 "
            "materials, and no later row adds one\n"
            "pelbank: nothing is imported\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exitStatus, 2);
  expectUnchanged();
}

TEST_F(PelbankImport, AfterAHundredErrorsTheRestIsNotRead) {
  std::string csv = "NAME,VMOZZ\n";
  for (int i = 1; i <= 150; ++i) csv += "M " + std::to_string(i) + ",1,2\n";  // a field too many
  RunResult r = import(csv);
  EXPECT_EQ(r.exitStatus, 2);
  std::string last =
      "in.csv:102:1: error: after 100 errors the rest of the table is not read\n"
      "pelbank: nothing is imported\n";
  ASSERT_GE(r.err.size(), last.size());
  EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 102);
  expectUnchanged();
}

// A replaced material keeps its comment and values of the columns that the
// table leaves out; a new one has 0 there. An empty cell in a column that the
// table has is 0, or a blank comment.
TEST_F(PelbankImport, AddsOrReplacesByExactNameAndAbsentColumnsKeepTheirValues) {
  // PINE is material 1; "pine" and " OAK" are other names.
  const std::string csv =
      "VMOZZ,NAME,ITEM40,COMMENT\n"
      "  5 50 ,PINE,8.5+2,\"NEW, \"\"C\"\"\"\n"
      "1,pine,,\n"
      ",OAK,0,\n"
      "2,\" OAK\",1.5D3,x\n";
  RunResult r = import(csv, {"--dry-run"});
  std::string changes =
      "replace material 1 \"PINE\"\n"
      "  COMMENT \"SOFT WOOD, DRY\" -> \"NEW, \\\"C\\\"\"\n"
      "  VMOZZ .50000E+03 -> .55000E+03\n"
      "  ITEM40 .00000E+00 -> .85000E+03\n"
      "add material 3 \"pine\"\n"
      "replace material 2 \"OAK\"\n"
      "  COMMENT \"HARD WOOD\" -> \"\"\n"
      "  VMOZZ .75000E+03 -> .00000E+00\n"
      "add material 4 \" OAK\"\n";
  // The dry run lists what each added material would store, too.
  std::string dryChanges = changes;
  dryChanges.insert(dryChanges.find("replace material 2"), "  VMOZZ .10000E+01\n");
  dryChanges += "  COMMENT \"x\"\n  VMOZZ .20000E+01\n  ITEM40 .15000E+04\n";
  EXPECT_EQ(r.out, dryChanges + "dry run: PELNAM and PELDAT are not written\n");
  // Names that differ only in case or blanks add a material, with a word;
  // so does a value a fire model needs that the table leaves at 0.
  const std::string needs = ": a fire model cannot use the material without it\n";
  EXPECT_EQ(r.err,
            "in.csv:3:3: warning: \"pine\" is added beside \"PINE\": the names differ only in "
            "case or blanks\n"
            "in.csv:3:3: warning: material 3 \"pine\": ZJOZZ is 0" +
                needs + "in.csv:3:3: warning: material 3 \"pine\": ZCOZZ is 0" + needs +
                "in.csv:4:1: warning: material 2 \"OAK\": VMOZZ is 0" + needs +
                "in.csv:5:3: warning: \" OAK\" is added beside \"OAK\": the names differ only in "
                "case or blanks\n"
                "in.csv:5:3: warning: material 4 \" OAK\": ZJOZZ is 0" +
                needs + "in.csv:5:3: warning: material 4 \" OAK\": ZCOZZ is 0" + needs);
  EXPECT_EQ(r.exitStatus, 0);
  expectUnchanged();

  r = import(csv);
  EXPECT_EQ(r.out, changes + "saved PELNAM and PELDAT: 4 materials\n");
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  const std::string pine = "1,\"PINE\",\"NEW, \"\"C\"\"\",.12000E+00,.28000E+04,";
  const std::string rest = "2,\"OAK\",\"\",.17000E+00,.24000E+04" + Zeros(38) + "\r\n" +
                           "3,\"pine\",\"\",.00000E+00,.00000E+00,.10000E+01" + Zeros(37) + "\r\n" +
                           "4,\" OAK\",\"x\",.00000E+00,.00000E+00,.20000E+01" + Zeros(36) +
                           ",.15000E+04\r\n";
  EXPECT_EQ(exportCsv(), Header + pine + ".55000E+03" + Zeros(36) + ",.85000E+03\r\n" + rest);

  // A table of two columns changes one value and keeps the comment.
  r = import("NAME,VMOZZ\nPINE,560\n");
  EXPECT_EQ(r.out,
            "replace material 1 \"PINE\"\n  VMOZZ .55000E+03 -> .56000E+03\n"
            "saved PELNAM and PELDAT: 4 materials\n");
  EXPECT_EQ(exportCsv(), Header + pine + ".56000E+03" + Zeros(36) + ",.85000E+03\r\n" + rest);

  // The same table again changes nothing, and nothing is written.
  std::string before = dir.read("PELNAM") + dir.read("PELDAT");
  r = import(exportCsv());
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out,
            "unchanged material 1 \"PINE\"\nunchanged material 2 \"OAK\"\n"
            "unchanged material 3 \"pine\"\nunchanged material 4 \" OAK\"\nnothing changes\n");
  EXPECT_EQ(dir.read("PELNAM") + dir.read("PELDAT"), before);
}

TEST_F(PelbankImport, RefusesABankThatPeltoriDoesNotLoadWhole) {
  TempDir other;
  other.write("PELNAM", Fixture("pelbank/PELNAM.after_blank_name"));
  other.write("PELDAT", values);
  table.write("in.csv", "NAME\nELM\n");
  RunResult r = RunPelbank({"import", "in.csv", other.path()}, table.path());
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_NE(r.err.find(other.path() +
                       "/PELNAM:4:1: error: the bank holds materials that peltori does not "
                       "load, and a save would lose them: nothing is imported\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(other.read("PELNAM"), Fixture("pelbank/PELNAM.after_blank_name"));

  // Behind a Ctrl-Z: refused at the mark.
  const std::string hidden = Fixture("bank/PELNAM.ctrl_z");
  other.write("PELNAM", hidden);
  r = RunPelbank({"import", "in.csv", other.path()}, table.path());
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_NE(r.err.find(other.path() + "/PELNAM:2:5: error: the bank holds materials that "
                                      "peltori does not load"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(other.read("PELNAM"), hidden);

  other.write("PELNAM", Fixture("pelbank/PELNAM.three_materials"));
  other.write("PELDAT", Fixture("pelbank/PELDAT.not_a_number"));
  r = RunPelbank({"import", "in.csv", other.path()}, table.path());
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.err.find(other.path() + "/PELDAT:2:21: error: "), 0u) << r.err;
  EXPECT_EQ(other.read("PELDAT"), Fixture("pelbank/PELDAT.not_a_number"));
}

TEST(PelbankImportEmpty, AFailedImportCreatesNoFile) {
  TempDir dir;
  dir.write("in.csv", "NAME,VMOZZ\nELM,x\n");
  RunResult r = RunPelbank({"import", "in.csv"}, dir.path());
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.csv"}));
  r = RunPelbank({"import", "--dry-run", "in.csv"}, dir.path());
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.csv"}));
}

// The save is the bank's own, as at peltori's Exit: temporaries beside the
// files, flushed, then renamed; a failure before the renames leaves the old
// files, and a link stays a link.
TEST_F(PelbankImport, SavesThroughTheCrashSafeSave) {
  const std::string csv = "NAME,VMOZZ\nELM,1\n";
  std::string trace = table.pathOf("trace");
  RunResult r = import(csv, {}, WithFaultInjector({"FAULT_COUNT_FILE=" + trace}));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::vector<CountedCall> calls = CountedCalls(trace);
  const std::string shown = FileBytes(trace);
  // Where the first counted call that `matches` stands in the trace.
  auto firstWhere = [&](auto matches) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (matches(calls[i])) return i;
    return std::string::npos;
  };
  auto call = [&](const std::string& kind, int ofKind) {
    return [=](const CountedCall& c) { return c.kind == kind && c.ofKind == ofKind; };
  };
  // The first flush of a temporary of `file`.
  auto flushOf = [&](const std::string& file) {
    return firstWhere([&](const CountedCall& c) {
      return c.kind == "fsync" && c.path.starts_with(dir.path() + "/" + file + ".") &&
             c.path.ends_with(".tmp");
    });
  };
  size_t nameTemp = firstWhere([&](const CountedCall& c) {
    return call("open", 3)(c) && c.path.starts_with(dir.path() + "/PELNAM.");
  });
  size_t nameSync = flushOf("PELNAM");
  size_t valueSync = flushOf("PELDAT");
  size_t firstRename = firstWhere(call("rename", 1));
  EXPECT_NE(nameTemp, std::string::npos) << shown;
  EXPECT_LT(nameSync, firstRename) << shown;
  EXPECT_LT(valueSync, firstRename) << shown;
  EXPECT_NE(firstWhere(call("rename", 2)), std::string::npos) << shown;
  EXPECT_EQ(firstWhere([&](const CountedCall& c) {
              return call("write", 1)(c) && c.path == dir.path() + "/PELNAM";
            }),
            std::string::npos)
      << shown;

  struct Fault {
    const char* call;
    const char* error;
  };
  for (Fault fault : {Fault{"write", "ENOSPC"}, Fault{"fsync", "EIO"}, Fault{"rename", "EIO"}}) {
    SCOPED_TRACE(fault.call);
    SetUp();
    r = import("NAME,VMOZZ\nASH,1\n", {},
               WithFaultInjector({std::string("FAULT_CALL=") + fault.call, "FAULT_AT=1",
                                  std::string("FAULT_ERRNO=") + fault.error}));
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find(dir.path() + "/PELNAM: the save failed: "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    expectUnchanged();
  }

  // PELNAM as a link to a file elsewhere.
  TempDir elsewhere;
  elsewhere.write("names", names);
  ::unlink(dir.pathOf("PELNAM").c_str());
  ASSERT_EQ(::symlink(elsewhere.pathOf("names").c_str(), dir.pathOf("PELNAM").c_str()), 0);
  r = import(csv);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  struct stat st;
  ASSERT_EQ(::lstat(dir.pathOf("PELNAM").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(elsewhere.read("names").size(), 3u * 100 + 25);
}

TEST(PelbankUsage, HelpAndBadCommandLines) {
  TempDir dir;
  RunResult r = RunPelbank({"--help"}, dir.path());
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out.rfind("pelbank: check, export, import and compare", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(RunPelbank({"import", "--help"}, dir.path()).out, r.out);
  EXPECT_EQ(RunPelbank({"diff", "--help"}, dir.path()).out, r.out);
  for (const char* known : {"--version", "\n  diff [--format csv|json] DIR1 DIR2\n",
                            "\n  export [--format csv|json] "
                            "[--delimiter ,|;] [--columns KEY,...] [DIR]\n",
                            "\n  import [--format csv|fds|cfast] [--dry-run] [--delimiter ,|;] "
                            "FILE [DIR]\n",
                            "\n  export --format fds|cfast [--thickness [N=]METRES]... "
                            "[--material N]... [DIR]\n"})
    EXPECT_NE(r.out.find(known), std::string::npos) << known;
  // The manual page knows them too.
  const std::string page = Fixture("../../doc/pelbank.1");
  for (const char* known : {"\n.B pelbank diff\n", "\n.SS diff\n", "\n.RB [ \\-\\-delimiter\n",
                            "\n.SS Import from FDS and CFAST\n"})
    EXPECT_NE(page.find(known), std::string::npos) << known;

  r = RunPelbank({"--version"}, dir.path());
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "pelbank " PELTORI_VERSION "\n");
  EXPECT_EQ(r.err, "");

  const std::vector<std::string> bad[] = {
      {},
      {"list"},
      {"check", "a", "b"},
      {"check", "--format", "csv"},
      {"export", "--format", "xml"},
      {"export", "--format"},
      {"import"},
      {"import", "a.csv", "dir", "more"},
      {"export", "--dry-run"},
      {"diff", "a"},
      {"diff", "--format", "fds", "a", "b"},
      {"export", "--delimiter", "\t"},
      {"export", "--format", "json", "--delimiter", ";"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args.empty() ? "(none)" : args[0] + " ...");
    r = RunPelbank(args, dir.path());
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: pelbank check [DIR]\n"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace peltori::testing
