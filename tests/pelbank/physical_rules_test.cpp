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
     "161: warning: material 1 \"PINE\": ZKOIG .25000E+03 K is below 400: looks like degrees "
     "Celsius (or a liquid's flash point)\n"},
    {"ignition temperature in Celsius, just under 400", 17, 399.99,
     "161: warning: material 1 \"PINE\": ZKOIG .39999E+03 K is below 400: looks like degrees "
     "Celsius (or a liquid's flash point)\n"},
    {"ignition temperature at 400", 17, 400, ""},
    {"ignition temperature just over 400", 17, 400.01, ""},
    {"pyrolysis temperature in Celsius", 10, 350,
     "91: warning: material 1 \"PINE\": ZKOPY .35000E+03 K is below 400: looks like degrees "
     "Celsius (or a liquid's boiling point)\n"},
    {"pyrolysis temperature just under 400", 10, 399.99,
     "91: warning: material 1 \"PINE\": ZKOPY .39999E+03 K is below 400: looks like degrees "
     "Celsius (or a liquid's boiling point)\n"},
    {"pyrolysis temperature at 400", 10, 400, ""},
    {"pyrolysis temperature just over 400", 10, 400.01, ""},
    {"specific heat in J where kJ belongs", 2, 840000,
     "11: warning: material 1 \"PINE\": ZCOZZ .84000E+06 J/(KG K) is above 10000: looks like "
     "J/(kg K) given where kJ/(kg K) belongs\n"},
    {"specific heat just over 10000", 2, 10001,
     "11: warning: material 1 \"PINE\": ZCOZZ .10001E+05 J/(KG K) is above 10000: looks like "
     "J/(kg K) given where kJ/(kg K) belongs\n"},
    {"specific heat at 10000", 2, 10000, ""},
    {"specific heat just under 10000", 2, 9999, ""},
    {"specific heat that rounds to 10000 when stored", 2, 10000.4, ""},
    {"density in g/cm3", 3, 0.64,
     "21: warning: material 1 \"PINE\": VMOZZ .64000E+00 KG/M3 is below 1: looks like g/cm3\n"},
    {"density just under 1", 3, 0.99999,
     "21: warning: material 1 \"PINE\": VMOZZ .99999E+00 KG/M3 is below 1: looks like g/cm3\n"},
    {"density at 1", 3, 1, ""},
    {"density just over 1, an aerogel's", 3, 1.0001, ""},
    {"conductivity in mW of a light material", 1, 140,
     "1: warning: material 1 \"PINE\": ZJOZZ .14000E+03 W/(M K) is above 10 where VMOZZ is below "
     "1000: looks like mW/(m K), unless it is a light metal or a carbon foam\n"},
    {"conductivity of a light material just over 10", 1, 10.001,
     "1: warning: material 1 \"PINE\": ZJOZZ .10001E+02 W/(M K) is above 10 where VMOZZ is below "
     "1000: looks like mW/(m K), unless it is a light metal or a carbon foam\n"},
    {"conductivity of a light material at 10", 1, 10, ""},
    {"conductivity of a light material just under 10", 1, 9.9999, ""},
    {"conductivity above every solid of a light material: its own warning alone", 1, 1330,
     "1: warning: material 1 \"PINE\": ZJOZZ .13300E+04 W/(M K) is above 10 where VMOZZ is below "
     "1000: looks like mW/(m K), unless it is a light metal or a carbon foam\n"},
    {"conductivity at 500 of a light material", 1, 500,
     "1: warning: material 1 \"PINE\": ZJOZZ .50000E+03 W/(M K) is above 10 where VMOZZ is below "
     "1000: looks like mW/(m K), unless it is a light metal or a carbon foam\n"},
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

// The conductivity rule of light materials holds while the density is above
// 0 and below 1000; a denser material has only the rule above every solid.
TEST(PelbankPhysicalRules, TheLightMaterialsConductivityRuleFollowsTheDensity) {
  const std::string light =
      "PELDAT:1:1: warning: material 1 \"PINE\": ZJOZZ .17000E+03 W/(M K) is above 10 where "
      "VMOZZ is below 1000: looks like mW/(m K), unless it is a light metal or a carbon foam\n";
  const std::string solid =
      "PELDAT:1:1: warning: material 1 \"PINE\": ZJOZZ .13300E+04 W/(M K) is above 500: above "
      "every solid but diamond, looks like mW/(m K)\n";
  struct Case {
    const char* title;
    double conductivity;
    double density;
    std::string report;
  };
  const Case cases[] = {
      {"an insulation's in mW", 170, 40, light},
      {"just under 1000 kg/m3", 170, 999.99, light},
      {"at 1000 kg/m3", 170, 1000, ""},
      {"just over 1000 kg/m3", 170, 1000.1, ""},
      {"a density that rounds to 1000 when stored", 170, 999.999, ""},
      {"no density: the rule of the three alone", 170, 0,
       "PELDAT:1:21: warning: material 1 \"PINE\": VMOZZ is 0: a fire model cannot use the "
       "material without it\n"},
      {"lithium, light and conductive", 85, 534,
       "PELDAT:1:1: warning: material 1 \"PINE\": ZJOZZ .85000E+02 W/(M K) is above 10 where "
       "VMOZZ is below 1000: looks like mW/(m K), unless it is a light metal or a carbon foam\n"},
      {"aluminium, dense and conductive", 237, 2700, ""},
      {"above every solid, dense", 1330, 2700, solid},
      {"above every solid, and its density in g/cm3", 1330, 0.5,
       "PELDAT:1:1: warning: material 1 \"PINE\": ZJOZZ .13300E+04 W/(M K) is above 10 where "
       "VMOZZ is below 1000: looks like mW/(m K), unless it is a light metal or a carbon foam\n"
       "PELDAT:1:21: warning: material 1 \"PINE\": VMOZZ .50000E+00 KG/M3 is below 1: looks like "
       "g/cm3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    DataBank bank;
    bank.count = 1;
    bank.slot(1) = Pine();
    bank.slot(1).values[1] = c.conductivity;
    bank.slot(1).values[3] = c.density;
    TempDir dir;
    SaveInto(dir, bank);
    RunResult r = RunPelbank({"check"}, dir.path());
    EXPECT_EQ(r.out, c.report);
    EXPECT_EQ(r.exitStatus, c.report.empty() ? 0 : 1);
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
                "emissivity cannot be\n"
                "PELDAT:3:161: warning: material 3 \"SLIPS\": ZKOIG .30000E+03 K is below 400: "
                "looks like degrees Celsius (or a liquid's flash point)\n");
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
       "in.csv:2:1: warning: material 4 \"OAK\": ZKOIG .25000E+03 K is below 400: looks like "
       "degrees Celsius (or a liquid's flash point)\n",
       "replace material 4 \"OAK\"\n"},
      {"an insulation's conductivity in mW, by the bank's density",
       "NAME,ZJOZZ\nGLASS FIBRE "
       "INSULATION,40\n",
       "in.csv:2:24: warning: material 7 \"GLASS FIBRE INSULATION\": ZJOZZ .40000E+02 W/(M K) is "
       "above 10 where VMOZZ is below 1000: looks like mW/(m K), unless it is a light metal or a "
       "carbon foam\n",
       "replace material 7 \"GLASS FIBRE INSULATION\"\n"},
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

// An FDS specific heat given in J/(kg K), where FDS takes kJ/(kg K), is
// told at its parameter in the input file.
TEST(PelbankPhysicalRules, AnFdsSpecificHeatInJoulesIsToldAtItsValue) {
  TempDir dir;
  dir.write("PELNAM", Fixture("../../examples/PELNAM"));
  dir.write("PELDAT", Fixture("../../examples/PELDAT"));
  dir.write("in.fds",
            "&MATL ID='BOARD', CONDUCTIVITY=0.17,\n"
            "      SPECIFIC_HEAT=840., DENSITY=640. /\n");
  RunResult r = RunPelbank({"import", "--format", "fds", "--dry-run", "in.fds"}, dir.path());
  EXPECT_EQ(r.err,
            "in.fds:2:7: warning: material 9 \"BOARD\": ZCOZZ .84000E+06 J/(KG K) is above 10000: "
            "looks like J/(kg K) given where kJ/(kg K) belongs\n");
  EXPECT_EQ(r.exitStatus, 0);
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
    // A rule with a where: its condition after the unit.
    std::string unit(rule.unit);
    if (rule.whereItem != 0)
      unit +=
          " where " + pelbank::ItemColumn(rule.whereItem) + " below " + std::string(rule.whereText);
    table.insert(pelbank::ItemColumn(rule.item) + "|" + bound + "|" + std::string(rule.limitText) +
                 "|" + unit + "|" + std::string(rule.reason) + " \\(em " + source);
  }
  EXPECT_EQ(listed, table);
  // Each limit is the number its text writes.
  for (const pelbank::PhysicalRule& rule : pelbank::PhysicalRules()) {
    EXPECT_EQ(std::stod(std::string(rule.limitText)), rule.limit) << rule.limitText;
    if (rule.whereItem != 0) {
      EXPECT_EQ(std::stod(std::string(rule.whereText)), rule.whereBelow) << rule.whereText;
    }
  }
  std::string needed;
  for (int item : pelbank::RequiredItems)
    needed += (needed.empty() ? "" : ", ") + pelbank::ItemColumn(item);
  EXPECT_NE(page.find("\n.B \"" + needed + " 0\"\n" + std::string(pelbank::RequiredReason)),
            std::string::npos);
}

}  // namespace
}  // namespace peltori::testing
