// The physical rules of the bank's values: each rule at its limit and past
// it through pelbank check, the banks that must pass clean, and the manual
// page listing the very limits of the table.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "pelbank/formats/columns.h"
#include "pelbank/formats/physical_rules.h"
#include "support/bank_fixtures.h"
#include "support/run_program.h"
#include "support/saved_bank.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

// Pine as the handbooks give it: every value within every rule.
MaterialRecord Pine() {
  return Material("PINE", "HANDBOOK",
                  {{1, 0.14},
                   {2, 2850},
                   {3, 640},
                   {4, 0.9},
                   {6, 5.9},
                   {7, 0.7},
                   {8, 1.79E7},
                   {9, 1.8E6},
                   {10, 573},
                   {11, 1.33},
                   {12, 0.005},
                   {13, 0.015},
                   {14, 0.001},
                   {15, 0.54},
                   {17, 623}});
}

struct RuleCase {
  const char* title;
  int item;
  double value;
  const char* report;  // check's report for PINE with that value
};

const std::string P = "PELDAT:1:";
const char* const Needed = ": a fire model cannot use the material without it\n";

const RuleCase RuleCases[] = {
    {"emissivity at 1", 4, 1, ""},
    {"emissivity above 1", 4, 1.01,
     "31: warning: material 1 \"PINE\": EB .10100E+01 is above 1: "
     "an emissivity cannot be\n"},
    {"emissivity that rounds to 1 when stored", 4, 1.000001, ""},
    {"energy fraction above 1", 7, 1.5,
     "61: warning: material 1 \"PINE\": CHI .15000E+01 is above 1: a fraction of the energy "
     "cannot be\n"},
    {"smoke above 1", 13, 1.2,
     "121: warning: material 1 \"PINE\": FS .12000E+01 is above 1: more than the fuel's own "
     "mass\n"},
    {"hydrocarbons above 1", 14, 2,
     "131: warning: material 1 \"PINE\": FHC .20000E+01 is above 1: more than the fuel's own "
     "mass\n"},
    {"CO2 yield above 1", 11, 2.12, ""},
    {"CO yield above 1", 12, 1.5, ""},
    {"H2O yield above 1", 15, 1.8, ""},
    {"density of osmium", 3, 22600, ""},
    {"density above any element", 3, 22610,
     "21: warning: material 1 \"PINE\": VMOZZ .22610E+05 KG/M3 is above 22600: denser than any "
     "element\n"},
    {"specific heat in kJ", 2, 1.09,
     "11: warning: material 1 \"PINE\": ZCOZZ .10900E+01 J/(KG K) is below 50: looks like kJ/(kg "
     "K)\n"},
    {"specific heat at 50", 2, 50, ""},
    {"heat of combustion in MJ", 8, 17.9,
     "71: warning: material 1 \"PINE\": QF .17900E+02 J/KG is below 100000: looks like kJ/kg or "
     "MJ/kg\n"},
    {"heat of combustion in kJ", 8, 17900,
     "71: warning: material 1 \"PINE\": QF .17900E+05 J/KG is below 100000: looks like kJ/kg or "
     "MJ/kg\n"},
    {"heat of combustion at 100000", 8, 100000, ""},
    {"heat of vaporization in MJ", 9, 1.8,
     "81: warning: material 1 \"PINE\": QVAP .18000E+01 J/KG is below 100000: looks like kJ/kg or "
     "MJ/kg\n"},
    {"ignition temperature in Celsius", 17, 250,
     "161: warning: material 1 \"PINE\": ZKOIG .25000E+03 K is below 273.15: looks like degrees "
     "Celsius\n"},
    {"ignition temperature at 273.15", 17, 273.15, ""},
    {"conductivity in mW", 1, 140,
     ""},  // 140 mW/(m K) passes: only what lies above every solid is caught
    {"conductivity above every solid", 1, 1330,
     "1: warning: material 1 \"PINE\": ZJOZZ .13300E+04 W/(M K) is above 500: above every solid "
     "but diamond, looks like mW/(m K)\n"},
    {"conductivity at 500", 1, 500, ""},
    {"no conductivity", 1, 0, "1: warning: material 1 \"PINE\": ZJOZZ is 0"},
    {"no specific heat", 2, 0, "11: warning: material 1 \"PINE\": ZCOZZ is 0"},
    {"no density", 3, 0, "21: warning: material 1 \"PINE\": VMOZZ is 0"},
    {"a negative specific heat: its own warning alone", 2, -1090,
     "11: warning: item 2 (ZCOZZ) of material 1 \"PINE\" is negative (-.1090E+04): peltori "
     "refuses negative values at its prompts\n"},
};

TEST(PelbankPhysicalRules, CheckWarnsAtTheFieldOfEachRuleAndNotAtItsLimit) {
  for (const RuleCase& c : RuleCases) {
    SCOPED_TRACE(c.title);
    DataBank bank;
    bank.count = 1;
    bank.slot(1) = Pine();
    bank.slot(1).values[c.item] = c.value;
    TempDir dir;
    SaveInto(dir, bank);
    std::string expected = *c.report ? P + c.report : "";
    if (c.value == 0) expected += Needed;
    RunResult r = RunPelbank({"check"}, dir.path());
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitStatus, expected.empty() ? 0 : 1);
  }
}

// A conductivity typed 0,17 at peltori's prompt is stored as 0 (the comma
// separates two values there); check tells of the material a fire model
// cannot use.
TEST(PelbankPhysicalRules, ADecimalCommaTypedIntoPeltoriIsToldByCheck) {
  TempDir dir;
  std::string answers = "\nA\nGYPSUM BOARD\nY\nTYPED IN\nY\n0,17\n1000\n800\n0.9\n";
  for (int item = 5; item <= 20; ++item) answers += "0\n";
  answers += "\nN\n\nE\n";  // the pause after the values, no corrections, the list, Exit
  RunResult typed = RunPeltori(dir.path(), answers);
  ASSERT_EQ(typed.exitStatus, 0) << typed.err;
  ASSERT_EQ(dir.read("PELDAT").substr(0, 40), ".00000E+00.10000E+04.80000E+03.90000E+00");
  RunResult r = RunPelbank({"check"}, dir.path());
  EXPECT_EQ(r.out,
            std::string("PELDAT:1:1: warning: material 1 \"GYPSUM BOARD\": ZJOZZ is 0") + Needed);
  EXPECT_EQ(r.exitStatus, 1);
}

// Only a material with some value set needs the three; one with none is
// an empty entry, not a slip. Several rules of one material: by column.
TEST(PelbankPhysicalRules, TheThreeNeededValuesAndSeveralRulesAtOnce) {
  DataBank bank;
  bank.count = 3;
  bank.slot(1) = Material("EMPTY", "NOTHING GIVEN YET");
  bank.slot(2) = Material("ONLY ITEM 25", "", {{25, 7}});
  bank.slot(3) = Material("SLIPS", "", {{1, 0.17}, {2, 1.09}, {3, 800}, {4, 90}, {17, 300}});
  TempDir dir;
  SaveInto(dir, bank);
  RunResult r = RunPelbank({"check"}, dir.path());
  EXPECT_EQ(r.out,
            std::string("PELDAT:2:1: warning: material 2 \"ONLY ITEM 25\": ZJOZZ is 0") + Needed +
                "PELDAT:2:11: warning: material 2 \"ONLY ITEM 25\": ZCOZZ is 0" + Needed +
                "PELDAT:2:21: warning: material 2 \"ONLY ITEM 25\": VMOZZ is 0" + Needed +
                "PELDAT:3:11: warning: material 3 \"SLIPS\": ZCOZZ .10900E+01 J/(KG K) is below "
                "50: looks like kJ/(kg K)\n"
                "PELDAT:3:31: warning: material 3 \"SLIPS\": EB .90000E+02 is above 1: an "
                "emissivity cannot be\n");
  EXPECT_EQ(r.exitStatus, 1);
}

// The banks of handbook values give no warning at all.
TEST(PelbankPhysicalRules, HandbookBanksPassClean) {
  const std::pair<const char*, const char*> banks[] = {
      {"../../examples/PELNAM", "../../examples/PELDAT"},
      {"pelbank/PELNAM.two_materials", "pelbank/PELDAT.two_materials"},
      {"pelbank/PELNAM.three_materials", "pelbank/PELDAT.three_materials"},
  };
  for (auto [names, values] : banks) {
    SCOPED_TRACE(names);
    TempDir dir;
    dir.write("PELNAM", Fixture(names));
    dir.write("PELDAT", Fixture(values));
    RunResult r = RunPelbank({"check"}, dir.path());
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitStatus, 0);
  }
}

// Import warns at the cell of each value that breaks a rule and takes the
// row; a material's name that differs from one of the bank's only in case
// or blanks is added beside it, with a word.
TEST(PelbankPhysicalRules, ImportWarnsAtTheCellAndTakesTheRow) {
  const std::string needs = ": a fire model cannot use the material without it\n";
  struct Case {
    const char* title;
    const char* csv;
    std::string err;
    const char* change;  // the first line of the summary
  };
  const Case cases[] = {
      {"a specific heat in kJ", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nPVC,0.16,1.0,1400\n",
       "in.csv:2:10: warning: material 9 \"PVC\": ZCOZZ .10000E+01 J/(KG K) is below 50: looks "
       "like kJ/(kg K)\n",
       "add material 9 \"PVC\"\n"},
      {"a quoted cell: its column is the quote's", "NAME,QF\nPINE,\" 17.9\"\n",
       "in.csv:2:6: warning: material 3 \"PINE\": QF .17900E+02 J/KG is below 100000: looks like "
       "kJ/kg or MJ/kg\n",
       "replace material 3 \"PINE\"\n"},
      {"an ignition temperature in Celsius", "ZKOIG,NAME\n250,OAK\n",
       "in.csv:2:1: warning: material 4 \"OAK\": ZKOIG .25000E+03 K is below 273.15: looks like "
       "degrees Celsius\n",
       "replace material 4 \"OAK\"\n"},
      {"an emptied density", "NAME,VMOZZ\nOAK,\n",
       "in.csv:2:5: warning: material 4 \"OAK\": VMOZZ is 0" + needs,
       "replace material 4 \"OAK\"\n"},
      {"a new material without the three: told at its name", "NAME,EB\nBRICK,0.9\n",
       "in.csv:2:1: warning: material 9 \"BRICK\": ZJOZZ is 0" + needs +
           "in.csv:2:1: warning: material 9 \"BRICK\": ZCOZZ is 0" + needs +
           "in.csv:2:1: warning: material 9 \"BRICK\": VMOZZ is 0" + needs,
       "add material 9 \"BRICK\"\n"},
      {"a new material with no value at all", "NAME,COMMENT\nBRICK,TO BE FOUND\n", "",
       "add material 9 \"BRICK\"\n"},
      {"case", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nGypsum board,0.17,1000,800\n",
       "in.csv:2:1: warning: \"Gypsum board\" is added beside \"GYPSUM BOARD\": the names differ "
       "only in case or blanks\n",
       "add material 9 \"Gypsum board\"\n"},
      {"inner and outer blanks", "ZJOZZ,ZCOZZ,VMOZZ,NAME\n0.17,1000,800, GYPSUM  BOARD\n",
       "in.csv:2:15: warning: \" GYPSUM  BOARD\" is added beside \"GYPSUM BOARD\": the names "
       "differ only in case or blanks\n",
       "add material 9 \" GYPSUM  BOARD\"\n"},
      {"no blank at all", "NAME,COMMENT\npmma,\n",
       "in.csv:2:1: warning: \"pmma\" is added beside \"PMMA\": the names differ only in case "
       "or blanks\n",
       "add material 9 \"pmma\"\n"},
      {"the very name replaces, with no word", "NAME,ZJOZZ\nGYPSUM BOARD,0.18\n", "",
       "replace material 1 \"GYPSUM BOARD\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    dir.write("PELNAM", Fixture("../../examples/PELNAM"));
    dir.write("PELDAT", Fixture("../../examples/PELDAT"));
    dir.write("in.csv", c.csv);
    RunResult r = RunPelbank({"import", "in.csv"}, dir.path());
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.substr(0, std::string(c.change).size()), c.change);
    EXPECT_NE(r.out.find("saved PELNAM and PELDAT"), std::string::npos) << r.out;
    EXPECT_EQ(r.exitStatus, 0);
  }
}

// The manual page lists each rule of the table, with its limit, its unit
// and its source, and no rule that the table lacks.
TEST(PelbankPhysicalRules, TheManualPageListsTheLimitsOfTheTable) {
  std::string page = Fixture("../../doc/pelbank.1");
  // A rule stands as `.B "KEY above LIMIT[ UNIT]"`, its source on the next line.
  std::regex ruleLine(R"re(\n\.B "([A-Z0-9]+) (above|below) ([0-9.]+)( [^"]+)?"\n([^\n]*))re");
  std::set<std::string> listed;
  for (std::sregex_iterator m(page.begin(), page.end(), ruleLine), end; m != end; ++m) {
    std::string unit = (*m)[4].matched ? std::string((*m)[4]).substr(1) : "";
    listed.insert(std::string((*m)[1]) + "|" + std::string((*m)[2]) + "|" + std::string((*m)[3]) +
                  "|" + unit + "|" + std::string((*m)[5]));
  }
  std::set<std::string> table;
  for (const pelbank::PhysicalRule& rule : pelbank::PhysicalRules()) {
    std::string bound = rule.bound == pelbank::PhysicalRule::Bound::Above ? "above" : "below";
    // The source as the page sets it: a roff minus for each hyphen.
    std::string source = std::regex_replace(std::string(rule.source), std::regex("-"), "\\-");
    table.insert(pelbank::ItemColumn(rule.item) + "|" + bound + "|" + std::string(rule.limitText) +
                 "|" + std::string(rule.unit) + "|" + std::string(rule.reason) + " \\(em " +
                 source);
  }
  EXPECT_EQ(listed, table);
  // Each limit is the number its text writes.
  for (const pelbank::PhysicalRule& rule : pelbank::PhysicalRules())
    EXPECT_EQ(std::stod(std::string(rule.limitText)), rule.limit) << rule.limitText;
  std::string needed;
  for (int item : pelbank::RequiredItems)
    needed += (needed.empty() ? "" : ", ") + pelbank::ItemColumn(item);
  EXPECT_NE(page.find("\n.B \"" + needed + " 0\"\n" + std::string(pelbank::RequiredReason)),
            std::string::npos);
}

}  // namespace
}  // namespace peltori::testing
