// pelbank export --format fds|cfast through the real program, read back by
// a real Fortran namelist reader (matl_reader, built with gfortran): every
// ID, text and value that the reader gets against the bank's; and each
// usage error, warning and status of the two formats.
#include <gtest/gtest.h>

#include "pelbank/bank_in_dir.h"
#include "pelbank/matl_reading.h"
#include "support/bank_fixtures.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "bank/bank_files.h"
#include "pelbank/bank_access.h"
#include "support/run_program.h"
#include "support/saved_bank.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

// Apostrophes, names that come twice (also once the bytes that are not
// printable ASCII are ?), zeros and negative values, a comment longer than
// CFAST's MATERIAL holds.
DataBank TrickyBank() {
  DataBank bank;
  auto add = [&](const MaterialRecord& m) { bank.slot(++bank.count) = m; };
  add(Material("O'BRIEN'S OAK", "the 'quoted' comment, with / and ! and &",
               {{1, 0.17}, {2, 2380}, {3, 720}, {4, 0.9}, {8, 1.75E7}, {17, 573}}));
  add(Material("OAK", "", {{1, 0.16}, {2, 2400}, {3, 700}}));
  add(Material("OAK", "second oak", {{1, 0.18}, {2, 2300}, {3, 750}, {4, 0.88}}));
  add(Material("NO CONDUCTIVITY", "", {{2, 1000}, {3, 100}, {4, 0.5}}));
  add(Material("NEGATIVE DENSITY", "", {{1, 1}, {2, 1000}, {3, -100}}));
  add(Material("NEGATIVE EMISSIVITY", "", {{1, 1.5E-2}, {2, 1.2E4}, {3, 1.1E-1}, {4, -0.5}}));
  add(Material("caf\xE9", std::string(75, '\''), {{1, 1.23456E-5}, {2, 9.9999E30}, {3, 1E20}}));
  add(Material("caf\x01", std::string(70, 'X') + "\x7F", {{1, 4.5E1}, {2, 0.5}, {3, 7850}}));
  add(Material("OAK", "third", {{1, 0.2}, {2, 2000}, {3, 600}, {4, 1}}));
  return bank;
}

enum class Model { Fds, Cfast };

struct ModelFacts {
  const char* format;
  const char* textParameter;
  size_t textWidth;
  double conductivityDivisor;
};

ModelFacts FactsOf(Model model) {
  return model == Model::Fds ? ModelFacts{"fds", "FYI", 200, 1}
                             : ModelFacts{"cfast", "MATERIAL", 64, 1};
}

using Group = FortranGroup;

std::vector<Group> ReadWithFortran(Model model, const std::string& groups) {
  FortranReading reading = testing::ReadWithFortran(FactsOf(model).format, groups);
  EXPECT_EQ(reading.status, 0) << reading.err << groups;
  return reading.groups;
}

std::string Trimmed(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? "" : std::string(text.substr(0, end + 1));
}

std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return text;
}

void ExpectNumber(const Group& group, const std::string& parameter, double expected) {
  auto it = group.find(parameter);
  ASSERT_NE(it, group.end()) << parameter;
  if (expected <= 0) {
    EXPECT_EQ(it->second, "absent") << parameter;
    return;
  }
  double read = std::strtod(it->second.c_str(), nullptr);
  EXPECT_LT(std::abs(read - expected) / expected, 1E-15)
      << parameter << ": read " << it->second << ", bank value after conversion " << expected;
}

struct Expected {
  int material;    // number in the bank
  std::string id;  // as the model reads it
};

// Exports `dir` in `model` (with `extra` arguments), reads it with the
// Fortran reader and checks each group against material `expected[i]`.
void ExpectReadBack(const TempDir& dir, Model model, const std::vector<Expected>& expected,
                    int status, std::vector<std::string> extra = {}) {
  const double thickness = 0.0125;
  ModelFacts facts = FactsOf(model);
  std::vector<std::string> arguments{"export", "--format", facts.format};
  if (model == Model::Cfast) arguments.insert(arguments.end(), {"--thickness", "0.0125"});
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back(dir.path());
  RunResult exported = RunPelbank(arguments, dir.path());
  ASSERT_EQ(exported.exitStatus, status) << exported.err;

  DataBank bank = LoadFrom(dir);
  std::vector<Group> groups = ReadWithFortran(model, exported.out);
  ASSERT_EQ(groups.size(), expected.size()) << exported.out;
  for (size_t i = 0; i < groups.size(); ++i) {
    SCOPED_TRACE(facts.format + std::string(" group ") + std::to_string(i + 1));
    const MaterialRecord& m = bank.slot(expected[i].material);
    const Group& g = groups[i];
    EXPECT_EQ(g.at("ID"), expected[i].id);
    std::string text = Printable(Trimmed(m.comment.view())).substr(0, facts.textWidth);
    EXPECT_EQ(g.at(facts.textParameter), Trimmed(text));
    ExpectNumber(g, "CONDUCTIVITY", m.values[1] / facts.conductivityDivisor);
    ExpectNumber(g, "SPECIFIC_HEAT", m.values[2] / 1000);
    ExpectNumber(g, "DENSITY", m.values[3]);
    ExpectNumber(g, "EMISSIVITY", m.values[4]);
    if (model == Model::Cfast) ExpectNumber(g, "THICKNESS", thickness);
    EXPECT_EQ(g.count("THICKNESS"), model == Model::Cfast ? 1u : 0u);
  }
}

class FortranReadsTheExport : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef MATL_READER
    GTEST_SKIP() << "no Fortran compiler was found: the namelist reader is not built";
#endif
  }
};

TEST_F(FortranReadsTheExport, SampleBankInBothModels) {
  TempDir dir;
  CopySampleBank(dir);
  std::vector<Expected> all = {{1, "GYPSUM BOARD"},
                               {2, "CONCRETE"},
                               {3, "PINE"},
                               {4, "OAK"},
                               {5, "PMMA"},
                               {6, "FLEX. POLYURETHANE FOAM"},
                               {7, "GLASS FIBRE INSULATION"},
                               {8, "STEEL"}};
  ExpectReadBack(dir, Model::Fds, all, 0);
  ExpectReadBack(dir, Model::Cfast, all, 0);
  ExpectReadBack(dir, Model::Fds, {{8, "STEEL"}, {3, "PINE"}}, 0,
                 {"--material", "8", "--material=3"});
}

TEST_F(FortranReadsTheExport, ApostrophesSameNamesZerosAndNegativeValues) {
  TempDir dir;
  SaveInto(dir, TrickyBank());
  // Materials 4 and 5 are left out; 6 is written without its emissivity.
  std::vector<Expected> written = {
      {1, "O'BRIEN'S OAK"}, {2, "OAK"},    {3, "OAK 2"}, {6, "NEGATIVE EMISSIVITY"},
      {7, "caf?"},          {8, "caf? 2"}, {9, "OAK 3"}};
  ExpectReadBack(dir, Model::Fds, written, 1);
  ExpectReadBack(dir, Model::Cfast, written, 1);
  ExpectReadBack(dir, Model::Cfast, {{3, "OAK"}, {2, "OAK 2"}, {3, "OAK 3"}}, 0,
                 {"--material", "3", "--material", "2", "--material", "3"});
}

// export --reactions: gfortran reads each reacting material's one-step
// reaction where FDS declares it (REFERENCE_TEMPERATURE(MAX_REACTIONS),
// NU_SPEC(MAX_SPECIES,MAX_REACTIONS): NU_SPEC=1 is element (1,1)), and an
// inert one without any.
TEST_F(FortranReadsTheExport, ReactionsReadBackAsFdsDeclaresThem) {
  // The double gfortran reads is the one the decimal text names.
  struct Case {
    const char* name;
    double zkopy, qvap;
    bool reacting;
    double temperature, heat;  // as read, degrees C and kJ/kg
    const char* belowRule;     // ZKOPY as stored where it is below the rule's 400 K
  } cases[] = {
      {"the sample's pine", 573, 1.8E6, true, 299.85, 1800, nullptr},
      {"the round trip's case", 573.12, 1.8E6, true, 299.97, 1800, nullptr},
      {"near 0 degrees C", 273.16, 1E5, true, 0.01, 100, ".27316E+03"},
      {"at 0 degrees C", 273.15, 1E5, true, 0, 100, ".27315E+03"},
      {"below 0 degrees C", 273.14, 1E5, true, -0.01, 100, ".27314E+03"},
      {"five digits at their ends", 99999, 9.9999E9, true, 99725.85, 9999900, nullptr},
      {"five digits at their small end", 1.0001E-5, 1.0001E5, true, -273.149989999, 100.01,
       ".10001E-04"},
      {"no ZKOPY", 0, 1.8E6, false, 0, 0, nullptr},
      {"no QVAP", 573, 0, false, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DataBank bank;
    bank.slot(++bank.count) =
        Material("WOOD", "", {{1, 0.14}, {2, 2850}, {3, 640}, {9, c.qvap}, {10, c.zkopy}});
    SaveInto(dir, bank);
    RunResult r =
        RunPelbank({"export", "--format", "fds", "--reactions", "PYROLYZATE", "."}, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<Group> groups = ReadWithFortran(Model::Fds, r.out);
    ASSERT_EQ(groups.size(), 1u) << r.out;
    const Group& g = groups[0];
    bool inert = !c.reacting;
    // A temperature near 0 degrees C is below the physical rule's bound.
    const std::string rule =
        c.belowRule == nullptr
            ? ""
            : std::string("pelbank: material 1 \"WOOD\": ZKOPY ") + c.belowRule +
                  " K is below 400: looks like degrees Celsius (or a liquid's boiling point)\n";
    EXPECT_EQ(r.err, inert ? std::string("pelbank: material 1 \"WOOD\": written inert: ") +
                                 (c.zkopy == 0 ? "ZKOPY" : "QVAP") + " is 0\n"
                           : rule);
    if (inert) {
      for (const char* p : {"N_REACTIONS", "REFERENCE_TEMPERATURE(1)", "HEAT_OF_REACTION(1)",
                            "SPEC_ID(1,1)", "NU_SPEC(1,1)"})
        EXPECT_EQ(g.count(p), 0u) << p;
      continue;
    }
    EXPECT_EQ(g.at("N_REACTIONS"), "1");
    EXPECT_EQ(std::strtod(g.at("REFERENCE_TEMPERATURE(1)").c_str(), nullptr), c.temperature);
    EXPECT_EQ(std::strtod(g.at("HEAT_OF_REACTION(1)").c_str(), nullptr), c.heat);
    EXPECT_EQ(g.at("SPEC_ID(1,1)"), "PYROLYZATE");
    EXPECT_EQ(std::strtod(g.at("NU_SPEC(1,1)").c_str(), nullptr), 1.0);
    EXPECT_EQ(g.count("NU_SPEC(2,1)") + g.count("REFERENCE_TEMPERATURE(2)"), 0u);
  }
}

// What one run writes on standard error and the status it ends with.
struct Outcome {
  std::vector<std::string> arguments;
  int status;
  std::string err;  // exact
  bool writes;      // whether anything goes to standard output
};

// The usage that follows every usage error, as pelbank shows it after the
// line that tells what is wrong; it names both namelist formats.
std::string Usage() {
  TempDir dir;
  RunResult r = RunPelbank({}, dir.path());
  std::string usage = r.err.substr(r.err.find('\n') + 1);
  EXPECT_NE(
      usage.find(
          "\n       pelbank export --format fds [--reactions SPECIES] [--material N]... [DIR]\n"
          "       pelbank export --format cfast --thickness [N=]METRES... [--material N]... "
          "[DIR]\n"),
      std::string::npos)
      << usage;
  return usage;
}

void ExpectOutcomes(const TempDir& dir, const std::vector<Outcome>& outcomes) {
  for (const Outcome& o : outcomes) {
    std::vector<std::string> arguments{"export"};
    arguments.insert(arguments.end(), o.arguments.begin(), o.arguments.end());
    std::string shown;
    for (const std::string& a : arguments) shown += " " + a;
    SCOPED_TRACE("pelbank" + shown);
    RunResult r = RunPelbank(arguments, dir.path());
    EXPECT_EQ(r.exitStatus, o.status);
    EXPECT_EQ(r.err, o.err);
    EXPECT_EQ(!r.out.empty(), o.writes) << r.out;
  }
}

TEST(NamelistExportUsage, BadThicknessOrMaterialIsAUsageErrorAndWritesNothing) {
  TempDir dir;
  CopySampleBank(dir);
  auto usage = [all = Usage()](const std::string& what) { return "pelbank: " + what + "\n" + all; };
  ExpectOutcomes(
      dir,
      {
          {{"--format", "cfast"}, 2, usage("--format cfast needs --thickness METRES"), false},
          {{"--format", "cfast", "--thickness"}, 2, usage("--thickness needs a number"), false},
          {{"--format", "cfast", "--thickness", "0"},
           2,
           usage("--thickness must be a positive number of metres, not \"0\""),
           false},
          {{"--format", "cfast", "--thickness", "-0.01"},
           2,
           usage("--thickness must be a positive number of metres, not \"-0.01\""),
           false},
          {{"--format", "cfast", "--thickness=0.01m"},
           2,
           usage("--thickness must be a positive number of metres, not \"0.01m\""),
           false},
          {{"--format", "cfast", "--thickness", "inf"},
           2,
           usage("--thickness must be a positive number of metres, not \"inf\""),
           false},
          {{"--format", "cfast", "--thickness", "nan"},
           2,
           usage("--thickness must be a positive number of metres, not \"nan\""),
           false},
          {{"--format", "cfast", "--thickness", "1e999"},
           2,
           usage("--thickness must be a positive number of metres, not \"1e999\""),
           false},
          {{"--format", "fds", "--thickness", "0.01"},
           2,
           usage("--thickness is for --format cfast"),
           false},
          {{"--thickness", "0.01"}, 2, usage("--thickness is for --format cfast"), false},
          {{"--format", "json", "--material", "1"},
           2,
           usage("--material is for --format fds or cfast"),
           false},
          {{"--format", "fds", "--material"},
           2,
           usage("--material needs a material number or name"),
           false},
          {{"--format", "fds", "--material="},
           2,
           usage("--material needs a material number or name"),
           false},
          {{"--format", "fds", "--material", "x"},
           2,
           usage("--material \"x\": no material has that name; give its number"),
           false},
          {{"--format", "fds", "--material", "pine"},
           2,
           usage("--material \"pine\": no material has that name; give its number"),
           false},
          {{"--format", "fds", "--material", "PINE  "}, 0, "", true},
          {{"--format", "fds", "--material", "-1"},
           2,
           usage("--material \"-1\": no material has that name; give its number"),
           false},
          {{"--format", "fds", "--material", "+1"},
           2,
           usage("--material \"+1\": no material has that name; give its number"),
           false},
          // Two defaults: which one each material takes would be a guess.
          {{"--format", "cfast", "--thickness", "0.0125", "--material", "1", "--thickness", "0.1",
            "--material", "3"},
           2,
           usage("--thickness 0.1: a second default; give one material's as --thickness "
                 "N=METRES"),
           false},
          {{"--format", "cfast", "--thickness", "1=0.0125", "--material", "1"},
           0,
           "pelbank: material 1 \"GYPSUM BOARD\": its comment is cut to the 64 characters that "
           "CFAST's MATERIAL holds\n",
           true},
          {{"--format", "cfast", "--thickness", "STEEL=0.006", "--thickness=PINE=0.02",
            "--material", "STEEL", "--material", "3"},
           0,
           "pelbank: material 8 \"STEEL\": its comment is cut to the 64 characters that CFAST's "
           "MATERIAL holds\n"
           "pelbank: material 3 \"PINE\": its comment is cut to the 64 characters that CFAST's "
           "MATERIAL holds\n",
           true},
          {{"--format", "cfast", "--thickness", "1=0.0125", "--material", "1", "--material", "2"},
           2,
           usage("--format cfast needs --thickness METRES: material 2 \"CONCRETE\" has no "
                 "thickness of its own"),
           false},
          {{"--format", "cfast", "--thickness", "3=0.01", "--thickness", "PINE=0.02"},
           2,
           usage("--thickness PINE=: material 3 \"PINE\" is given a thickness twice"),
           false},
          {{"--format", "cfast", "--thickness", "9=0.01"},
           2,
           usage("--thickness 9: the bank holds materials 1 to 8"),
           false},
          {{"--format", "cfast", "--thickness", "ASH=0.01", "--thickness", "1"},
           2,
           usage("--thickness \"ASH\": no material has that name; give its number"),
           false},
          {{"--format", "cfast", "--thickness", "=0.01"},
           2,
           usage("--thickness N=METRES needs a material number or name before ="),
           false},
          {{"--format", "cfast", "--thickness", "1=0"},
           2,
           usage("--thickness must be a positive number of metres, not \"0\""),
           false},
          {{"--format", "fds", "--thickness", "1=0.01"},
           2,
           usage("--thickness is for --format cfast"),
           false},
          {{"--format", "fds", "--material", "1", "--material", "9"},
           2,
           usage("--material 9: the bank holds materials 1 to 8"),
           false},
          {{"--format", "cfast", "--thickness", "1", "--material=0"},
           2,
           usage("--material 0: the bank holds materials 1 to 8"),
           false},
          {{"--format", "xml"}, 2, usage("unknown format \"xml\": csv, json, fds or cfast"), false},
          // --reactions SPECIES: FDS alone, one species of printable ASCII.
          {{"--reactions", "GAS"}, 2, usage("--reactions is for --format fds, not csv"), false},
          {{"--format=json", "--reactions=GAS"},
           2,
           usage("--reactions is for --format fds, not json"),
           false},
          {{"--format", "cfast", "--thickness", "1", "--reactions", "GAS"},
           2,
           usage("--reactions is for --format fds, not cfast"),
           false},
          {{"--format", "fds", "--reactions"},
           2,
           usage("--reactions needs the gas species that the input's &REAC burns"),
           false},
          {{"--format", "fds", "--reactions="},
           2,
           usage("--reactions takes a gas species of 1 to 30 printable ASCII characters, not "
                 "\"\""),
           false},
          {{"--format", "fds", "--reactions", "   "},
           2,
           usage("--reactions takes a gas species of 1 to 30 printable ASCII characters, not "
                 "\"   \""),
           false},
          {{"--format", "fds", "--reactions", std::string(31, 'G')},
           2,
           usage("--reactions takes a gas species of 1 to 30 printable ASCII characters, not \"" +
                 std::string(31, 'G') + "\""),
           false},
          {{"--format", "fds", "--reactions", "caf\xE9\n"},
           2,
           usage("--reactions takes a gas species of 1 to 30 printable ASCII characters, not "
                 "\"caf\xE9\\x0A\""),
           false},
          {{"--format", "fds", "--reactions", "A", "--reactions", "B"},
           2,
           usage("--reactions is given twice: one gas species"),
           false},
          {{"--format", "fds", "--reactions", std::string(30, 'G'), "--material", "3"},
           0,
           "",
           true},
          {{"--format", "fds", "--reactions", "GAS", "--material", "8"},
           0,
           "pelbank: material 8 \"STEEL\": written inert: ZKOPY is 0, QVAP is 0\n",
           true},
          {{"--format", "fds", "--material", "8"}, 0, "", true},
          // Every comment of the sample bank is longer than CFAST's MATERIAL.
          {{"--format", "cfast", "--thickness", "2.5E-2", "--material", "8"},
           0,
           "pelbank: material 8 \"STEEL\": its comment is cut to the 64 characters that CFAST's "
           "MATERIAL holds\n",
           true},
      });
}

TEST(NamelistExportUsage, AnEmptyBankHoldsNoMaterialToName) {
  TempDir dir;
  dir.write("PELNAM", Terminator);
  ExpectOutcomes(dir, {{{"--format", "fds", "--material", "1"},
                        2,
                        "pelbank: --material 1: the bank holds no material\n" + Usage(),
                        false},
                       {{"--format", "fds"}, 0, "", true}});
  RunResult r = RunPelbank({"export", "--format", "fds"}, dir.path());
  EXPECT_EQ(r.out, "! PELTORI data bank in the current directory: FDS material groups\n");
}

TEST(NamelistExportUsage, ABankThatDoesNotLoadFailsAsInTheOtherFormats) {
  TempDir dir;
  dir.write("PELNAM", SampleFile("PELNAM"));  // and no PELDAT
  RunResult csv = RunPelbank({"export"}, dir.path());
  ASSERT_EQ(csv.exitStatus, 2);
  ASSERT_FALSE(csv.err.empty());
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"export", "--format", "fds"},
        std::vector<std::string>{"export", "--format", "cfast", "--thickness", "1"}}) {
    RunResult r = RunPelbank(arguments, dir.path());
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, csv.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(NamelistExportUsage, EachLeftOutCutReplacedOrRenamedMaterialIsNamedOnStandardError) {
  TempDir dir;
  SaveInto(dir, TrickyBank());
  const std::string same3 = "pelbank: material 3 \"OAK\": its ID is taken, written as 'OAK 2'\n";
  const std::string leftOut =
      "pelbank: material 4 \"NO CONDUCTIVITY\": left out: ZJOZZ is 0 (conductivity, specific "
      "heat and density must be above 0)\n"
      "pelbank: material 5 \"NEGATIVE DENSITY\": left out: VMOZZ is -100 (conductivity, "
      "specific heat and density must be above 0)\n";
  const std::string name7 =
      "pelbank: material 7 \"caf\xE9\": its name has bytes that are not printable ASCII, "
      "written as ? in ID\n";
  const std::string cut7 =
      "pelbank: material 7 \"caf\xE9\": its comment is cut to the 64 characters that CFAST's "
      "MATERIAL holds\n";
  const std::string name8 =
      "pelbank: material 8 \"caf\\x01\": its name has bytes that are not printable ASCII, "
      "written as ? in ID\n"
      "pelbank: material 8 \"caf\\x01\": its ID is taken, written as 'caf? 2'\n";
  const std::string comment8 =
      "pelbank: material 8 \"caf\\x01\": its comment has bytes that are not printable ASCII, "
      "written as ? in ";
  const std::string cut8 =
      "pelbank: material 8 \"caf\\x01\": its comment is cut to the 64 characters that CFAST's "
      "MATERIAL holds\n";
  // Values past a physical rule are written, with the rule's words.
  const std::string rule6 =
      "pelbank: material 6 \"NEGATIVE EMISSIVITY\": ZCOZZ .12000E+05 J/(KG K) is above 10000: "
      "looks like J/(kg K) given where kJ/(kg K) belongs\n"
      "pelbank: material 6 \"NEGATIVE EMISSIVITY\": VMOZZ .11000E+00 KG/M3 is below 1: looks "
      "like g/cm3\n";
  const std::string rule7 =
      "pelbank: material 7 \"caf\xE9\": ZCOZZ .99999E+31 J/(KG K) is above 10000: looks like "
      "J/(kg K) given where kJ/(kg K) belongs\n"
      "pelbank: material 7 \"caf\xE9\": VMOZZ .10000E+21 KG/M3 is above 22600: denser than any "
      "element\n";
  const std::string rule8 =
      "pelbank: material 8 \"caf\\x01\": ZCOZZ .50000E+00 J/(KG K) is below 50: looks like "
      "kJ/(kg K)\n";
  const std::string same9 = "pelbank: material 9 \"OAK\": its ID is taken, written as 'OAK 3'\n";
  ExpectOutcomes(
      dir, {{{"--format", "fds"},
             1,
             same3 + leftOut + rule6 + rule7 + name7 + rule8 + name8 + comment8 + "FYI\n" + same9,
             true},
            {{"--format", "cfast", "--thickness", "0.02"},
             1,
             same3 + leftOut + rule6 + rule7 + name7 + cut7 + rule8 + name8 + comment8 +
                 "MATERIAL\n" + cut8 + same9,
             true},
            {{"--format", "fds", "--material", "1", "--material", "2"}, 0, "", true}});
}

}  // namespace
}  // namespace peltori::testing
