// pelbank import --format fds|cfast: the fixtures read by gfortran (through
// matl_reader) and by pelbank, value by value; the real program on model
// inputs: what becomes what, every message, the statuses and the files; the
// round trips through the export.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "bank/bank_files.h"
#include "pelbank/bank_in_dir.h"
#include "pelbank/formats/namelist_reader.h"
#include "pelbank/matl_reading.h"
#include "recio/fields.h"
#include "support/bank_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

using pelbank::NamelistGroup;
using pelbank::NamelistReader;
using pelbank::NamelistValue;

std::string FixturePath(const std::string& name) {
  return std::string(PELTORI_FIXTURES) + "/namelist/" + name;
}

// The shapes of the arrays that matl_reader declares (10, or 10 by 10).
const std::map<std::string, int> Matrices{
    {"HEAT_OF_COMBUSTION", 2},   {"SPEC_ID", 2}, {"MATL_ID", 2}, {"NU_MATL", 2},
    {"HEAT_OF_REACTION", 1},     {"A", 1},       {"E", 1},       {"NU_SPEC", 2},
    {"REFERENCE_TEMPERATURE", 1}};

// A number as both sides are compared: the double it reads as, in %.17g.
std::string Exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The value as matl_reader prints it, after the Fortran variable's type.
std::string AsFortranPrints(const std::string& object, const NamelistValue& value) {
  switch (value.kind) {
    case NamelistValue::Kind::Text: return Trimmed(value.text);
    case NamelistValue::Kind::Logical: return value.logical ? "T" : "F";
    case NamelistValue::Kind::Number: {
      double read = 0;
      EXPECT_EQ(DecimalToDouble(value.negative, value.digits, value.pointAt, value.exponent, read),
                IoFailure::None);
      if (object == "N_REACTIONS") return std::to_string(static_cast<long>(read));
      return Exact(read);
    }
    case NamelistValue::Kind::Null: break;
  }
  return "";
}

// pelbank's reading of `text` in matl_reader's terms: the parameters it
// always prints ("absent" when not given), and each array element given.
std::vector<FortranGroup> ReadWithPelbank(const std::string& model, const std::string& text) {
  std::vector<FortranGroup> groups;
  NamelistReader reader(pelbank::NamelistFromText(text));
  NamelistGroup group;
  while (reader.next(group) == NamelistReader::Next::Group) {
    FortranGroup g;
    std::vector<std::string> always =
        model == "fds"
            ? std::vector<std::string>{"ID",      "FYI",       "CONDUCTIVITY", "SPECIFIC_HEAT",
                                       "DENSITY", "EMISSIVITY"}
            : std::vector<std::string>{"ID",      "MATERIAL",  "CONDUCTIVITY", "SPECIFIC_HEAT",
                                       "DENSITY", "THICKNESS", "EMISSIVITY"};
    for (const std::string& name : always) g[name] = "absent";
    if (model == "fds") g["ALLOW_SHRINKING"] = "F";
    for (const pelbank::NamelistItem& item : group.items) {
      auto shape = Matrices.find(item.object);
      if (shape == Matrices.end()) {
        for (const NamelistValue& v : item.values)
          if (v.kind != NamelistValue::Kind::Null) g[item.object] = AsFortranPrints(item.object, v);
        continue;
      }
      // Elements in column order from the first one named.
      long i = item.subscripts.size() > 0 ? item.subscripts[0].first : 1;
      long j = item.subscripts.size() > 1 ? item.subscripts[1].first : 1;
      long at = (i - 1) + (j - 1) * 10;
      for (const NamelistValue& v : item.values)
        for (long k = 0; k < v.repeat; ++k, ++at) {
          if (v.kind == NamelistValue::Kind::Null) continue;
          std::string element = item.object + "(" + std::to_string(at % 10 + 1);
          if (shape->second == 2) element += "," + std::to_string(at / 10 + 1);
          g[element + ")"] = AsFortranPrints(item.object, v);
        }
    }
    groups.push_back(std::move(g));
  }
  return groups;
}

// matl_reader's numbers (ES26.17E3) in %.17g, its texts as they stand.
FortranGroup Normalised(FortranGroup g) {
  for (auto& [name, text] : g) {
    if (text.find("E+") == std::string::npos && text.find("E-") == std::string::npos) continue;
    if (name == "ID" || name == "FYI" || name == "MATERIAL" ||
        name.find("_ID") != std::string::npos || name.find("_RAMP") != std::string::npos)
      continue;
    text = Exact(std::strtod(text.c_str(), nullptr));
  }
  return g;
}

class FortranAndPelbank : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FortranReaderBuilt())
      GTEST_SKIP() << "no Fortran compiler was found: the namelist reader is not built";
  }
};

TEST_F(FortranAndPelbank, ReadEveryFixtureAlikeValueByValue) {
  struct Case {
    const char* file;
    const char* model;
    size_t groups;  // that both read
    bool fortranFails;
  } cases[] = {
      {"building.fds", "fds", 9, false},
      {"walls.in", "cfast", 5, false},
      // CR LF line ends, a string over two lines, groups ended by "&ENDS",
      // "$END" and "&end" with text after it.
      {"line_ends.fds", "fds", 4, false},
      // A string where a number belongs: gfortran stops there.
      {"wrong_kind.fds", "fds", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string text = FileBytes(FixturePath(c.file));
    FortranReading fortran = ReadWithFortran(c.model, "", FixturePath(c.file));
    EXPECT_EQ(fortran.status, c.fortranFails ? 3 : 0) << fortran.err;
    std::vector<FortranGroup> ours = ReadWithPelbank(c.model, text);
    ASSERT_EQ(fortran.groups.size(), c.groups);
    ASSERT_GE(ours.size(), c.groups);
    for (size_t i = 0; i < c.groups; ++i) {
      SCOPED_TRACE("group " + std::to_string(i + 1));
      EXPECT_EQ(ours[i], Normalised(fortran.groups[i]));
    }
  }
}

// ----------------------------------------------------------------------
// The real program.

struct ImportRun {
  int status;
  std::string out;
  std::string err;
};

ImportRun Import(const TempDir& dir, const std::string& model, const std::string& input,
                 bool dryRun = true, const std::string& file = "in.txt") {
  dir.write(file, input);
  std::vector<std::string> arguments{"import", "--format", model};
  if (dryRun) arguments.push_back("--dry-run");
  arguments.insert(arguments.end(), {file, "."});
  RunResult r = RunPelbank(arguments, dir.path());
  return {r.exitStatus, r.out, r.err};
}

const char* const DryRun = "dry run: PELNAM and PELDAT are not written\n";
// The values a fire model needs, so that the physical rules stay quiet
// where a case is about something else.
const std::string Usable = "CONDUCTIVITY=1, SPECIFIC_HEAT=1, DENSITY=800";

// What a dry run lists of a material added with Usable and a ZKOPY.
std::string AddedWithZkopy(int number, const char* name, const char* zkopy) {
  return "add material " + std::to_string(number) + " \"" + name +
         "\"\n  ZJOZZ .10000E+01\n  ZCOZZ .10000E+04\n  VMOZZ .80000E+03\n  ZKOPY " + zkopy + "\n";
}

// The warning of a ZKOPY below the physical rule's 400 K, at the
// REFERENCE_TEMPERATURE of a group that begins its line.
std::string ZkopyBelowRule(int line, int number, const char* name, const char* zkopy) {
  return "in.txt:" + std::to_string(line) + ":15: warning: material " + std::to_string(number) +
         " \"" + name + "\": ZKOPY " + zkopy +
         " K is below 400: looks like degrees Celsius (or a liquid's boiling point)\n";
}
// What a dry run lists of a new material with those values.
const std::string UsableLines = "  ZJOZZ .10000E+01\n  ZCOZZ .10000E+04\n  VMOZZ .80000E+03\n";

TEST(NamelistImport, WhatBecomesWhatAndEveryWarning) {
  // The sample bank: 1 GYPSUM BOARD ... 4 OAK ... 8 STEEL (ZJOZZ .53300E+02),
  // or the fixtures a case names.
  struct Case {
    const char* name;
    const char* model;
    std::string input;
    int status;
    std::string out;
    std::string err;
    const char* names = nullptr;  // under tests/fixtures; the sample bank without
    const char* values = nullptr;
  };
  const Case cases[] = {
      {"units: kJ to J, the comment from FYI, five digits kept", "fds",
       "&MATL ID='PVC', FYI='rigid', CONDUCTIVITY=0.16, SPECIFIC_HEAT=1.0000049,\n"
       " DENSITY=1400, EMISSIVITY=0.9, HEAT_OF_COMBUSTION=1.234565E4 /\n",
       0,
       "add material 9 \"PVC\"\n  COMMENT \"rigid\"\n  ZJOZZ .16000E+00\n  ZCOZZ .10000E+04\n"
       "  VMOZZ .14000E+04\n  EB .90000E+00\n  QF .12346E+08\n" +
           std::string(DryRun),
       ""},
      {"a replaced material keeps what the group leaves out", "fds",
       "&MATL ID='OAK', DENSITY=720 /", 0,
       "replace material 4 \"OAK\"\n  VMOZZ .80000E+03 -> .72000E+03\n" + std::string(DryRun), ""},
      {"a name matches padding blanks aside, and nothing changes", "fds",
       "&MATL ID='STEEL  ', CONDUCTIVITY=53.3 /", 0,
       "unchanged material 8 \"STEEL\"\nnothing changes\n", ""},
      {"a ramp: the bank holds one value, new and replaced", "fds",
       "&MATL ID='STEEL', CONDUCTIVITY_RAMP='STEEL_K' /\n"
       "&MATL ID='NEW', SPECIFIC_HEAT_RAMP=\"C\", CONDUCTIVITY_RAMP='K' /",
       0, "unchanged material 8 \"STEEL\"\nadd material 9 \"NEW\"\n" + std::string(DryRun),
       "in.txt:1:19: warning: material 8 \"STEEL\": CONDUCTIVITY_RAMP='STEEL_K' not taken: the "
       "bank holds one value; ZJOZZ stays .53300E+02\n"
       "in.txt:2:17: warning: material 9 \"NEW\": SPECIFIC_HEAT_RAMP=\"C\" not taken: the bank "
       "holds one value; ZCOZZ stays .00000E+00\n"
       "in.txt:2:41: warning: material 9 \"NEW\": CONDUCTIVITY_RAMP='K' not taken: the bank "
       "holds one value; ZJOZZ stays .00000E+00\n"},
      {"parameters with no place, several values as the file gives them", "fds",
       "&MATL ID='X', THICKNESS=0.0125, HEAT_OF_COMBUSTION(1,1)=26000., 28000.,\n"
       "  NU_SPEC(1:2)=2*0.5, MW=50. /\n"
       "&MATL ID='Y', HEAT_OF_COMBUSTION(1,2)=1000. /\n",
       0, "add material 9 \"X\"\nadd material 10 \"Y\"\n" + std::string(DryRun),
       "in.txt:1:15: warning: material 9 \"X\": THICKNESS=0.0125 not taken: the bank has no "
       "place for it\n"
       "in.txt:1:33: warning: material 9 \"X\": HEAT_OF_COMBUSTION(1,1)=26000., 28000. not "
       "taken: the bank has no place for it\n"
       "in.txt:2:3: warning: material 9 \"X\": NU_SPEC(1:2)=2*0.5 not taken: the bank has no "
       "place for it\n"
       "in.txt:2:23: warning: material 9 \"X\": MW=50. not taken: the bank has no place for it\n"
       "in.txt:3:15: warning: material 10 \"Y\": HEAT_OF_COMBUSTION(1,2)=1000. not taken: the "
       "bank has no place for it\n"},
      {"CFAST: MATERIAL, else FYI; THICKNESS and HEAT_OF_COMBUSTION not kept", "cfast",
       "&MATL ID='A' MATERIAL='Gypsum' FYI='not this' CONDUCTIVITY=0.16 " + Usable +
           " /\n"
           "&MATL ID='B' MATERIAL='NULL' FYI='Tile' THICKNESS=0.013 " +
           Usable +
           " /\n"
           "&MATL ID='C' FYI='Glass' HEAT_OF_COMBUSTION=17000 " +
           Usable +
           " /\n"
           "&MATL ID='D' MATERIAL='NULL' " +
           Usable + " /\n",
       0,
       "add material 9 \"A\"\n  COMMENT \"Gypsum\"\n" + UsableLines +
           "add material 10 \"B\"\n  COMMENT \"Tile\"\n" + UsableLines +
           "add material 11 \"C\"\n  COMMENT \"Glass\"\n" + UsableLines +
           "add material 12 \"D\"\n" + UsableLines + std::string(DryRun),
       "in.txt:2:41: warning: material 10 \"B\": THICKNESS=0.013 not taken: the bank has no "
       "place for it\n"
       "in.txt:3:26: warning: material 11 \"C\": HEAT_OF_COMBUSTION=17000 not taken: the bank "
       "has no place for it\n"},
      {"an ID cut to 23, and made distinct", "fds",
       "&MATL ID='CABLE 11 JACKET MCC 1 27CH', " + Usable +
           " /\n"
           "&MATL ID='CABLE 11 JACKET MCC 1 28CH', " +
           Usable +
           " /\n"
           "&MATL ID='CABLE 11 JACKET MCC 1 29CH', " +
           Usable + " /\n",
       0,
       "add material 9 \"CABLE 11 JACKET MCC 1 2\"\n" + UsableLines +
           "add material 10 \"CABLE 11 JACKET MCC 1 3\"\n" + UsableLines +
           "add material 11 \"CABLE 11 JACKET MCC 1 4\"\n" + UsableLines + std::string(DryRun),
       "in.txt:1:7: warning: material 9 \"CABLE 11 JACKET MCC 1 2\": the ID 'CABLE 11 JACKET MCC "
       "1 27CH' is cut to 23 characters\n"
       "in.txt:2:7: warning: material 10 \"CABLE 11 JACKET MCC 1 3\": the ID 'CABLE 11 JACKET MCC "
       "1 28CH' is written as \"CABLE 11 JACKET MCC 1 3\": the name cut to 23 is taken\n"
       "in.txt:3:7: warning: material 11 \"CABLE 11 JACKET MCC 1 4\": the ID 'CABLE 11 JACKET MCC "
       "1 29CH' is written as \"CABLE 11 JACKET MCC 1 4\": the name cut to 23 is taken\n"},
      {"the comment cut to 75; an emissivity of 0", "fds",
       "&MATL ID='OAK', FYI='" + std::string(80, 'c') + "', EMISSIVITY=0 /", 0,
       "replace material 4 \"OAK\"\n  COMMENT \"Drysdale, An Introduction to Fire Dynamics, 3rd "
       "ed.; SFPE Handbook, 5th ed.\" -> \"" +
           std::string(75, 'c') + "\"\n  EB .90000E+00 -> .00000E+00\n" + DryRun,
       "in.txt:1:17: warning: material 4 \"OAK\": its FYI is cut to the 75 characters of a "
       "comment\n"
       "in.txt:1:105: warning: material 4 \"OAK\": EMISSIVITY=0 is stored as 0, which the bank "
       "reads as not given\n"},
      {"two groups with one ID: the later one wins", "fds",
       "&MATL ID='PVC', DENSITY=1 /\n&MATL ID='PVC', DENSITY=2, MW=1, " + Usable + " /", 0,
       "add material 9 \"PVC\"\n" + UsableLines + DryRun,
       "in.txt:2:7: warning: material 9 \"PVC\": the ID 'PVC' is given on line 1 too: the later "
       "group is taken\n"
       "in.txt:2:28: warning: material 9 \"PVC\": MW=1 not taken: the bank has no place for it\n"},
      {"groups the models do not read", "fds",
       "&matl ID='PVC', DENSITY=1 /\n&SURF ID='S' / &MATL ID='PVC', DENSITY=2 /\n", 0,
       "nothing to import\n",
       "in.txt:1:1: warning: a MATL group the models do not read (small letters)\n"
       "in.txt:2:16: warning: a MATL group the models do not read (after another group on the "
       "line)\n"},
      {"a negative value is taken with a warning", "fds",
       "&MATL ID='N', DENSITY=-5, CONDUCTIVITY=1, SPECIFIC_HEAT=1 /", 0,
       "add material 9 \"N\"\n  ZJOZZ .10000E+01\n  ZCOZZ .10000E+04\n  VMOZZ -.5000E+01\n" +
           std::string(DryRun),
       "in.txt:1:15: warning: material 9 \"N\": DENSITY=-5 is negative: peltori refuses negative "
       "values at its prompts\n"},
      {"errors: no ID, a blank ID, a string for a number, a number for a string", "fds",
       "&MATL DENSITY=1 /\n&MATL ID='  ' /\n&MATL ID='A', DENSITY='1' /\n"
       "&MATL ID=5 /\n&MATL ID='B', FYI=.TRUE. /\n",
       2, "",
       "in.txt:1:1: error: the MATL group has no ID\n"
       "in.txt:2:7: error: the ID is blank, which PELNAM reads as the end of the bank\n"
       "in.txt:3:23: error: a number is expected for DENSITY, not the string '1'\n"
       "in.txt:4:10: error: a string in apostrophes or quotation marks is expected for ID, not "
       "the number 5\n"
       "in.txt:5:19: error: a string in apostrophes or quotation marks is expected for FYI, not "
       "the logical .TRUE.\n"
       "pelbank: nothing is imported\n"},
      {"errors: subscripts, several values, beyond a double, a Ctrl-Z", "fds",
       "&MATL ID='A', DENSITY(1)=1 /\n&MATL ID='B', DENSITY=1,2 /\n"
       "&MATL ID='C', DENSITY=1E309 /\n&MATL ID='D', SPECIFIC_HEAT=1E306 /\n"
       "&MATL ID='E', CONDUCTIVITY=1E-320 /\n&MATL ID='F\x1A' /\n",
       2, "",
       "in.txt:1:15: error: DENSITY takes no subscript\n"
       "in.txt:2:15: error: DENSITY takes one value, not 2\n"
       "in.txt:3:23: error: DENSITY=1E309 is too large for a double\n"
       "in.txt:4:29: error: SPECIFIC_HEAT=1E306 is too large for a double\n"
       "in.txt:5:28: error: CONDUCTIVITY=1E-320 is not zero but too small for a double\n"
       "in.txt:6:10: error: ID holds a line end or a Ctrl-Z, which PELNAM cannot hold\n"
       "pelbank: nothing is imported\n"},
      {"the physical rules, at the parameter or at a new material's group", "fds",
       "&MATL ID='SLIP', CONDUCTIVITY=0.14, SPECIFIC_HEAT=0.00285, DENSITY=640, EMISSIVITY=90 /\n"
       "&MATL ID='THIN', DENSITY=640 /\n&MATL ID='OAK', SPECIFIC_HEAT=0 /\n",
       0,
       "add material 9 \"SLIP\"\n  ZJOZZ .14000E+00\n  ZCOZZ .28500E+01\n  VMOZZ .64000E+03\n"
       "  EB .90000E+02\nadd material 10 \"THIN\"\n  VMOZZ .64000E+03\nreplace material 4 \"OAK\"\n"
       "  ZCOZZ .23800E+04 -> .00000E+00\n" +
           std::string(DryRun),
       "in.txt:1:37: warning: material 9 \"SLIP\": ZCOZZ .28500E+01 J/(KG K) is below 50: looks "
       "like kJ/(kg K)\n"
       "in.txt:1:73: warning: material 9 \"SLIP\": EB .90000E+02 is above 1: an emissivity "
       "cannot be\n"
       "in.txt:2:1: warning: material 10 \"THIN\": ZJOZZ is 0: a fire model cannot use the "
       "material without it\n"
       "in.txt:2:1: warning: material 10 \"THIN\": ZCOZZ is 0: a fire model cannot use the "
       "material without it\n"
       "in.txt:3:17: warning: material 4 \"OAK\": ZCOZZ is 0: a fire model cannot use the "
       "material without it\n"},
      {"control bytes in ID, FYI and a CFAST MATERIAL, at the string", "cfast",
       "&MATL ID='G\x1B]0;x\x07' /\n&MATL ID='H', FYI='a\x07"
       "b' /\n"
       "&MATL ID='I', MATERIAL=\"\x7F\" /\n&MATL ID='J\tK', FYI='tab' " +
           Usable + " /\n",
       2, "",
       "in.txt:1:10: error: a control byte (\\x1B) in the name\n"
       "in.txt:2:19: error: a control byte (\\x07) in the comment\n"
       "in.txt:3:24: error: a control byte (\\x7F) in the comment\n"
       "pelbank: nothing is imported\n"},
      {"a group that does not parse", "fds", "&MATL ID='A' /\n&MATL ID='B',\n  DENSITY=1.5x /\n", 2,
       "", "in.txt:3:11: error: a number is expected\npelbank: nothing is imported\n"},
      {"a CFAST group through the FDS table: MATERIAL has no place there", "fds",
       "&MATL ID='A' MATERIAL='Gypsum' /", 0, "add material 9 \"A\"\n" + std::string(DryRun),
       "in.txt:1:14: warning: material 9 \"A\": MATERIAL='Gypsum' not taken: the bank has no "
       "place for it\n"},
      // PINE is materials 1 and 3 (both VMOZZ .50000E+03): the first is the
      // one replaced.
      {"a name the bank holds twice: its first material", "fds", "&MATL ID='PINE', DENSITY=1 /", 0,
       "replace material 1 \"PINE\"\n  VMOZZ .50000E+03 -> .10000E+01\n" + std::string(DryRun), "",
       "pelbank/PELNAM.same_names", "pelbank/PELDAT.five_materials"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string names = c.names ? Fixture(c.names) : SampleFile("PELNAM");
    const std::string values = c.values ? Fixture(c.values) : SampleFile("PELDAT");
    dir.write("PELNAM", names);
    dir.write("PELDAT", values);
    ImportRun r = Import(dir, c.model, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.read("PELNAM"), names);
    EXPECT_EQ(dir.read("PELDAT"), values);
  }
}

// FDS's one-step reaction: REFERENCE_TEMPERATURE (degrees C) is ZKOPY in K,
// HEAT_OF_REACTION (kJ/kg) QVAP in J/kg; the sample's PINE has ZKOPY
// .57300E+03 and QVAP .18000E+07.
TEST(NamelistImport, AOneStepReactionGivesZkopyAndQvap) {
  struct Case {
    const char* name;
    std::string input;
    int status;
    std::string out;
    std::string err;
  };
  const std::string pine = "&MATL ID='PINE', ";
  const Case cases[] = {
      {"N_REACTIONS=1, plain forms",
       pine + "N_REACTIONS=1, REFERENCE_TEMPERATURE=299.97, "
              "HEAT_OF_REACTION=2000. /",
       0,
       "replace material 3 \"PINE\"\n  QVAP .18000E+07 -> .20000E+07\n  ZKOPY .57300E+03 -> "
       ".57312E+03\n" +
           std::string(DryRun),
       ""},
      {"subscripted forms, N_REACTIONS absent",
       pine + "REFERENCE_TEMPERATURE(1)=0., HEAT_OF_REACTION(1:1)=1800. /", 0,
       "replace material 3 \"PINE\"\n  ZKOPY .57300E+03 -> .27315E+03\n" + std::string(DryRun),
       "in.txt:1:18: warning: material 3 \"PINE\": ZKOPY .27315E+03 K is below 400: looks like "
       "degrees Celsius (or a liquid's boiling point)\n"},
      {"near 0 degrees C, and the five digits' ends",
       "&MATL ID='A', REFERENCE_TEMPERATURE=-0.01, " + Usable +
           " /\n&MATL ID='B', REFERENCE_TEMPERATURE=0.01, " + Usable +
           " /\n&MATL ID='C', REFERENCE_TEMPERATURE=99725.85, " + Usable +
           " /\n&MATL ID='D', REFERENCE_TEMPERATURE=-273.149989999, " + Usable +
           " /\n&MATL ID='E', REFERENCE_TEMPERATURE=-2.7314999999999999999999E2, " + Usable +
           " /\n",
       0,
       AddedWithZkopy(9, "A", ".27314E+03") + AddedWithZkopy(10, "B", ".27316E+03") +
           AddedWithZkopy(11, "C", ".99999E+05") + AddedWithZkopy(12, "D", ".10001E-04") +
           AddedWithZkopy(13, "E", ".10000E-19") + DryRun,
       ZkopyBelowRule(1, 9, "A", ".27314E+03") + ZkopyBelowRule(2, 10, "B", ".27316E+03") +
           ZkopyBelowRule(4, 12, "D", ".10001E-04") + ZkopyBelowRule(5, 13, "E", ".10000E-19")},
      {"the one from the export, no change",
       pine + "N_REACTIONS=1, REFERENCE_TEMPERATURE=299.85, "
              "HEAT_OF_REACTION=1800, SPEC_ID='GAS', "
              "NU_SPEC=1 /",
       0, "unchanged material 3 \"PINE\"\nnothing changes\n",
       "in.txt:1:86: warning: material 3 \"PINE\": SPEC_ID='GAS' not taken: the bank has no "
       "place for it\n"
       "in.txt:1:101: warning: material 3 \"PINE\": NU_SPEC=1 not taken: the bank has no place "
       "for it\n"},
      {"HEAT_OF_REACTION=0. is stored, with a word", pine + "HEAT_OF_REACTION=0. /", 0,
       "replace material 3 \"PINE\"\n  QVAP .18000E+07 -> .00000E+00\n" + std::string(DryRun),
       "in.txt:1:18: warning: material 3 \"PINE\": HEAT_OF_REACTION=0. is stored as 0, which the "
       "bank reads as not given\n"},
      {"two reactions stay not taken",
       pine + "N_REACTIONS=2, REFERENCE_TEMPERATURE(1:2)=2*350., HEAT_OF_REACTION(1)=1. /", 0,
       "unchanged material 3 \"PINE\"\nnothing changes\n",
       "in.txt:1:18: warning: material 3 \"PINE\": N_REACTIONS=2 not taken: the bank has no "
       "place for it\n"
       "in.txt:1:33: warning: material 3 \"PINE\": REFERENCE_TEMPERATURE(1:2)=2*350. not taken: "
       "the bank has no place for it\n"
       "in.txt:1:68: warning: material 3 \"PINE\": HEAT_OF_REACTION(1)=1. not taken: the bank "
       "has no place for it\n"},
      {"a second reaction's element, N_REACTIONS absent", pine + "HEAT_OF_REACTION(2)=1. /", 0,
       "unchanged material 3 \"PINE\"\nnothing changes\n",
       "in.txt:1:18: warning: material 3 \"PINE\": HEAT_OF_REACTION(2)=1. not taken: the bank "
       "has no place for it\n"},
      {"N_REACTIONS=0: the material is inert", pine + "N_REACTIONS=0, REFERENCE_TEMPERATURE=300. /",
       0, "unchanged material 3 \"PINE\"\nnothing changes\n",
       "in.txt:1:18: warning: material 3 \"PINE\": N_REACTIONS=0 not taken: the bank has no "
       "place for it\n"
       "in.txt:1:33: warning: material 3 \"PINE\": REFERENCE_TEMPERATURE=300. not taken: the "
       "bank has no place for it\n"},
      {"N_REACTIONS=1 with no reaction's value", pine + "N_REACTIONS=1 /", 0,
       "unchanged material 3 \"PINE\"\nnothing changes\n",
       "in.txt:1:18: warning: material 3 \"PINE\": N_REACTIONS=1 not taken: the bank has no "
       "place for it\n"},
      {"a string, and a value beyond a double",
       pine + "HEAT_OF_REACTION='x' /\n&MATL ID='OAK', REFERENCE_TEMPERATURE=1E999 /", 2, "",
       "in.txt:1:35: error: a number is expected for HEAT_OF_REACTION, not the string 'x'\n"
       "in.txt:2:39: error: REFERENCE_TEMPERATURE=1E999 is too large for a double\n"
       "pelbank: nothing is imported\n"},
      {"below absolute zero", pine + "REFERENCE_TEMPERATURE=-300 /", 0,
       "replace material 3 \"PINE\"\n  ZKOPY .57300E+03 -> -.2685E+02\n" + std::string(DryRun),
       "in.txt:1:18: warning: material 3 \"PINE\": REFERENCE_TEMPERATURE=-300 is negative: "
       "peltori refuses negative values at its prompts\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    CopySampleBank(dir);
    ImportRun r = Import(dir, "fds", c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(dir.read("PELDAT"), SampleFile("PELDAT"));
  }
  // The values the save keeps, in five digits.
  TempDir dir;
  dir.write("PELNAM", Terminator);
  ImportRun r = Import(dir, "fds", cases[2].input, false);
  ASSERT_EQ(r.status, 0) << r.err;
  DataBank bank = LoadFrom(dir);
  std::vector<std::string> zkopy;
  for (int i = 1; i <= bank.count; ++i) zkopy.push_back(ValueFieldText(bank.slot(i).values[10]));
  EXPECT_EQ(zkopy, (std::vector<std::string>{".27314E+03", ".27316E+03", ".99999E+05", ".10001E-04",
                                             ".10000E-19"}));
}

TEST(NamelistImport, TheSaveStoresTheConvertedValuesInFiveDigits) {
  TempDir dir;
  CopySampleBank(dir);
  ImportRun r = Import(dir, "fds",
                       "&MATL ID='PVC', FYI='rigid', CONDUCTIVITY=0.16, SPECIFIC_HEAT=1.0000049,\n"
                       " DENSITY=1400, EMISSIVITY=0.9, HEAT_OF_COMBUSTION=1.234565E4 /\n"
                       "&MATL ID='OAK', SPECIFIC_HEAT=2.4 /\n",
                       false);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "add material 9 \"PVC\"\nreplace material 4 \"OAK\"\n  ZCOZZ .23800E+04 -> "
            ".24000E+04\nsaved PELNAM and PELDAT: 9 materials\n");
  DataBank bank = LoadFrom(dir);
  ASSERT_EQ(bank.count, 9);
  const MaterialRecord& pvc = bank.slot(9);
  EXPECT_EQ(pvc.name.view(), Padded("PVC", 23));
  EXPECT_EQ(pvc.comment.view(), Padded("rigid", 75));
  // The file's digits with the point moved: 1.0000049 kJ is 1000.0049 J,
  // 12345.65 kJ is 12345650 J, the half rounded away from zero.
  std::string record = dir.read("PELDAT").substr(8 * 402, 400);
  EXPECT_EQ(record.substr(0, 80),
            ".16000E+00.10000E+04.14000E+04.90000E+00.00000E+00.00000E+00.00000E+00.12346E+08");
  EXPECT_EQ(ValueFieldText(bank.slot(4).values[2]), ".24000E+04");
  EXPECT_EQ(ValueFieldText(bank.slot(4).values[3]), ".80000E+03");  // kept
}

TEST(NamelistImport, EveryFixtureImportsAsGfortranReadsIt) {
  if (!FortranReaderBuilt()) GTEST_SKIP() << "no Fortran compiler: the reader is not built";
  struct Case {
    const char* file;
    const char* model;
    const char* comment;  // the parameter of the comment
  } cases[] = {{"building.fds", "fds", "FYI"},
               {"walls.in", "cfast", "MATERIAL"},
               {"line_ends.fds", "fds", "FYI"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    dir.write("PELNAM", Terminator);
    RunResult r = RunPelbank({"import", "--format", c.model, FixturePath(c.file), "."}, dir.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    FortranReading fortran = ReadWithFortran(c.model, "", FixturePath(c.file));
    DataBank bank = LoadFrom(dir);
    ASSERT_EQ(static_cast<size_t>(bank.count), fortran.groups.size());
    auto field = [](const FortranGroup& g, const std::string& name, double scale) {
      auto it = g.find(name);
      return it == g.end() || it->second == "absent"
                 ? std::string(".00000E+00")
                 : ValueFieldText(std::strtod(it->second.c_str(), nullptr) * scale);
    };
    for (int i = 1; i <= bank.count; ++i) {
      SCOPED_TRACE(i);
      const FortranGroup& g = fortran.groups[i - 1];
      const MaterialRecord& m = bank.slot(i);
      EXPECT_EQ(Trimmed(std::string(m.name.view())), g.at("ID").substr(0, 23));
      std::string comment = g.at(c.comment);
      if ((comment == "absent" || comment == "NULL") && g.count("FYI")) comment = g.at("FYI");
      EXPECT_EQ(Trimmed(std::string(m.comment.view())), comment == "absent" ? "" : comment);
      EXPECT_EQ(ValueFieldText(m.values[1]), field(g, "CONDUCTIVITY", 1));
      EXPECT_EQ(ValueFieldText(m.values[2]), field(g, "SPECIFIC_HEAT", 1000));
      EXPECT_EQ(ValueFieldText(m.values[3]), field(g, "DENSITY", 1));
      EXPECT_EQ(ValueFieldText(m.values[4]), field(g, "EMISSIVITY", 1));
      bool oneHeat = std::string(c.model) == "fds" && g.count("HEAT_OF_COMBUSTION(1,1)") &&
                     !g.count("HEAT_OF_COMBUSTION(2,1)");
      EXPECT_EQ(ValueFieldText(m.values[8]),
                oneHeat ? field(g, "HEAT_OF_COMBUSTION(1,1)", 1000) : ".00000E+00");
      // One reaction (N_REACTIONS 1, or absent): its heat of reaction is QVAP.
      bool oneReaction = std::string(c.model) == "fds" &&
                         (!g.count("N_REACTIONS") || g.at("N_REACTIONS") == "1") &&
                         !g.count("HEAT_OF_REACTION(2)") && !g.count("REFERENCE_TEMPERATURE(2)");
      EXPECT_EQ(ValueFieldText(m.values[9]),
                oneReaction ? field(g, "HEAT_OF_REACTION(1)", 1000) : ".00000E+00");
    }
  }
}

TEST(NamelistImport, StandardInputUsageAndTheLimitOfFifty) {
  TempDir dir;
  CopySampleBank(dir);
  RunResult in = RunPelbank({"import", "--format=cfast", "--dry-run", "-"}, dir.path(),
                            "&MATL ID='A' CONDUCTIVITY=1 /\n");
  EXPECT_EQ(in.exitStatus, 0) << in.err;
  EXPECT_EQ(in.out, "add material 9 \"A\"\n  ZJOZZ .10000E+01\n" + std::string(DryRun));

  // CFAST's MATERIAL='NULL' is no comment, with or without an FYI.
  TempDir empty;
  empty.write("PELNAM", Terminator);
  ImportRun cfast = Import(empty, "cfast",
                           "&MATL ID='D' MATERIAL='NULL  ' CONDUCTIVITY=1 /\n"
                           "&MATL ID='E' MATERIAL='NULL' FYI='tile' CONDUCTIVITY=1 /\n",
                           false);
  EXPECT_EQ(cfast.status, 0) << cfast.err;
  EXPECT_EQ(empty.read("PELNAM"), NameRecord("D") + NameRecord("E", "tile") + Terminator);

  RunResult json = RunPelbank({"import", "--format", "json", "x"}, dir.path());
  EXPECT_EQ(json.exitStatus, 2);
  EXPECT_EQ(json.err.substr(0, json.err.find('\n')),
            "pelbank: unknown format \"json\" for import: csv, fds or cfast");

  std::string many;
  for (int i = 1; i <= 45; ++i) many += "&MATL ID='M" + std::to_string(i) + "', " + Usable + " /\n";
  ImportRun full = Import(dir, "fds", many);
  EXPECT_EQ(full.status, 2);
  EXPECT_EQ(full.err,
            "in.txt:43:1: error: \"M43\" would be material 51: the bank holds at most 50 "
            "materials, and no later row adds one\npelbank: nothing is imported\n");
}

// ----------------------------------------------------------------------
// Round trips: the export read back lists no change.

std::string Exported(const TempDir& dir, const std::string& model, bool reactions = false) {
  std::vector<std::string> arguments{"export", "--format", model};
  if (reactions) arguments.insert(arguments.end(), {"--reactions", "GAS"});
  if (model == "cfast") arguments.insert(arguments.end(), {"--thickness", "0.0125"});
  arguments.push_back(".");
  RunResult r = RunPelbank(arguments, dir.path());
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  return r.out;
}

// Every line of a dry run's listing that is not "unchanged material N".
std::string Changes(const std::string& listing) {
  std::string changes;
  size_t at = 0;
  while (at < listing.size()) {
    size_t end = listing.find('\n', at);
    std::string line = listing.substr(at, end - at);
    if (line.rfind("unchanged material ", 0) != 0) changes += line + "\n";
    at = end + 1;
  }
  return changes;
}

DataBank NearTheLimits() {
  DataBank bank;
  auto add = [&](const MaterialRecord& m) { bank.slot(++bank.count) = m; };
  add(Material("LARGEST", "values at the top of five digits",
               {{1, 9.9999E307}, {2, 9.9999E307}, {3, 1.7976E308}, {4, 9.9999E99}}));
  add(Material("SMALLEST", "converted values still normal doubles",
               {{1, 2.2251E-308}, {2, 2.2251E-305}, {3, 1.0001E-307}, {4, 1E-300}}));
  add(Material(" LEADING BLANK", "O'Brien's \"quoted\" / & ! comment",
               {{1, 0.12346}, {2, 12345}, {3, 99999}, {4, 0.99999}, {8, 1.2346E7}}));
  add(Material("12345678901234567890123", std::string(75, 'z'),
               {{1, 1}, {2, 1}, {3, 1}, {13, 0.5}, {17, 573.15}}));
  return bank;
}

TEST(NamelistImport, TheExportReadsBackWithNoChange) {
  struct Case {
    const char* bank;
    const char* model;
    std::string changes;
  } cases[] = {
      {"sample", "fds", "nothing changes\n"},
      {"limits", "fds", "nothing changes\n"},
      {"limits", "cfast",
       "replace material 4 \"12345678901234567890123\"\n  COMMENT \"" + std::string(75, 'z') +
           "\" -> \"" + std::string(64, 'z') + "\"\n" + DryRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bank) + " " + c.model);
    TempDir dir;
    if (std::string(c.bank) == "sample")
      CopySampleBank(dir);
    else
      SaveInto(dir, NearTheLimits());
    ImportRun r = Import(dir, c.model, Exported(dir, c.model));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Changes(r.out), c.changes);
  }
  // The sample bank through CFAST: each comment longer than 64 changes.
  TempDir dir;
  CopySampleBank(dir);
  ImportRun r = Import(dir, "cfast", Exported(dir, "cfast"));
  EXPECT_EQ(r.status, 0);
  std::string changes = Changes(r.out);
  for (size_t at = changes.find('\n'); at != std::string::npos; at = changes.find('\n', at + 1)) {
    std::string rest = changes.substr(at + 1, changes.find('\n', at + 1) - at - 1);
    if (rest.empty() || rest == "dry run: PELNAM and PELDAT are not written") continue;
    EXPECT_TRUE(rest.rfind("replace material ", 0) == 0 || rest.rfind("  COMMENT ", 0) == 0)
        << rest;
  }
}

// A bank of reactions at the edges of the conversion.
DataBank Reacting() {
  DataBank bank;
  auto add = [&](const char* name, double zkopy, double qvap) {
    bank.slot(++bank.count) =
        Material(name, "", {{1, 1}, {2, 1000}, {3, 1}, {9, qvap}, {10, zkopy}});
  };
  add("ROUND TRIP", 573.12, 1.8E6);
  add("AT 0 C", 273.15, 1.0001E5);
  add("NEAR 0 C", 273.16, 9.9999E5);
  add("BELOW 0 C", 273.14, 1E6);
  add("TOP", 99999, 9.9999E9);
  add("BOTTOM", 1.0001E-5, 1E5);
  add("INERT", 0, 1E6);
  return bank;
}

TEST(NamelistImport, TheReactionsReadBackWithNoChange) {
  for (bool sample : {true, false}) {
    SCOPED_TRACE(sample ? "sample" : "edges");
    TempDir dir;
    if (sample)
      CopySampleBank(dir);
    else
      SaveInto(dir, Reacting());
    std::string exported = Exported(dir, "fds", true);
    EXPECT_NE(exported.find("REFERENCE_TEMPERATURE="), std::string::npos);
    ImportRun r = Import(dir, "fds", exported);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Changes(r.out), "nothing changes\n");
  }
}

}  // namespace
}  // namespace peltori::testing
