// The FDS and CFAST namelist writer on banks built in memory: the exact
// text of each rule, its warnings and its status.
#include "pelbank/formats/namelist_export.h"

#include <gtest/gtest.h>

#include "support/bank_fixtures.h"

namespace peltori::pelbank {
namespace {

using testing::Material;

DataBank BankOf(std::initializer_list<MaterialRecord> materials) {
  DataBank bank;
  for (const MaterialRecord& m : materials) bank.slot(++bank.count) = m;
  return bank;
}

MaterialRecord Pine() {
  return Material("PINE", "Drysdale, 3rd ed.",
                  {{1, 0.14},
                   {2, 2850},
                   {3, 640},
                   {4, 0.9},
                   {8, 1.79E7},
                   {9, 1.8E6},
                   {12, 0.005},
                   {13, 0.015},
                   {17, 623}});
}

// Pine has no CHI here: its heat of combustion is named as complete.
const std::string PineFdsComment =
    "! PINE: &REAC HEAT_OF_COMBUSTION=17900 (CHI not given: QF as complete), SOOT_YIELD=0.015, "
    "CO_YIELD=0.005; &SURF IGNITION_TEMPERATURE=349.85; &MATL HEAT_OF_REACTION=1800 (with "
    "N_REACTIONS=1)\n";
const std::string PineCfastComment =
    "! PINE: &CHEM HEAT_OF_COMBUSTION=17900 (CHI not given: QF as complete), SOOT_YIELD=0.015, "
    "CO_YIELD=0.005; &FIRE IGNITION_CRITERION='TEMPERATURE', SETPOINT=349.85 (a target's "
    "temperature, DEVC_ID); no CFAST parameter: QVAP 1800 KJ/KG\n";

NamelistRequest Request(FireModel model, double thickness = 0, std::vector<int> materials = {}) {
  NamelistRequest r;
  r.model = model;
  r.thickness = thickness;
  r.materials = std::move(materials);
  r.directory = "bank";
  return r;
}

TEST(NamelistExport, FdsGroupHasTheBankUnitsButSpecificHeatInKilojoules) {
  NamelistExport e = ExportNamelist(BankOf({Pine()}), Request(FireModel::Fds));
  EXPECT_EQ(e.text, "! PELTORI data bank in bank: FDS material groups\n" + PineFdsComment +
                        "&MATL ID='PINE', FYI='Drysdale, 3rd ed.', CONDUCTIVITY=0.14, "
                        "SPECIFIC_HEAT=2.85, DENSITY=640, EMISSIVITY=0.9 /\n");
  EXPECT_TRUE(e.warnings.empty());
  EXPECT_EQ(e.status, 0);
}

TEST(NamelistExport, CfastGroupHasTheBanksConductivityAndTheThicknessGiven) {
  NamelistExport e = ExportNamelist(BankOf({Pine()}), Request(FireModel::Cfast, 0.0127));
  EXPECT_EQ(e.text, "! PELTORI data bank in bank: CFAST material groups\n" + PineCfastComment +
                        "&MATL ID='PINE', MATERIAL='Drysdale, 3rd ed.', "
                        "CONDUCTIVITY=0.14, "
                        "SPECIFIC_HEAT=2.85, DENSITY=640, THICKNESS=0.0127, EMISSIVITY=0.9 /\n");
  EXPECT_EQ(e.status, 0);
}

TEST(NamelistExport, CfastTakesAMaterialsOwnThicknessBeforeTheDefault) {
  DataBank bank = BankOf({Pine(), Pine(), Pine()});
  NamelistRequest r = Request(FireModel::Cfast, 0.0125);
  r.thicknessOf = {{2, 0.1}, {3, 2.5E-3}};
  std::string text = ExportNamelist(bank, r).text;
  std::string thicknesses;
  for (size_t at = text.find("THICKNESS="); at != std::string::npos;
       at = text.find("THICKNESS=", at + 1))
    thicknesses += text.substr(at, text.find(',', at) - at) + ";";
  EXPECT_EQ(thicknesses, "THICKNESS=0.0125;THICKNESS=0.1;THICKNESS=0.0025;");
}

TEST(NamelistExport, NumbersAreTheShortestTextThatReadsBackWithTheLetterE) {
  // The conductivity goes to both models as it stands; the specific heat is
  // divided by 1000 (J to kJ) for both.
  struct Case {
    double value;
    const char* asItIs;
    const char* divided;
  } cases[] = {
      {1E150, "1E+150", "1E+147"},
      {1.7976931348623157E308, "1.7976931348623157E+308", "1.7976931348623156E+305"},
      {2.5E-3, "0.0025", "2.5E-06"},
      {12345.678, "12345.678", "12.345678"},
      {0.1 + 0.2, "0.30000000000000004", "0.00030000000000000003"},
  };
  for (const Case& c : cases) {
    DataBank bank = BankOf({Material("X", "", {{1, c.value}, {2, c.value}, {3, 1}})});
    for (const std::string& text : {ExportNamelist(bank, Request(FireModel::Fds)).text,
                                    ExportNamelist(bank, Request(FireModel::Cfast, 1)).text}) {
      EXPECT_NE(text.find(std::string("CONDUCTIVITY=") + c.asItIs + ","), std::string::npos)
          << text;
      EXPECT_NE(text.find(std::string("SPECIFIC_HEAT=") + c.divided + ","), std::string::npos)
          << text;
    }
  }
}

TEST(NamelistExport, TextsAreTrimmedApostrophesDoubledAndOtherBytesQuestionMarks) {
  DataBank bank = BankOf({Material(" O'NEIL\tX", "caf\xE9 'best'", {{1, 1}, {2, 1000}, {3, 1}})});
  NamelistExport e = ExportNamelist(bank, Request(FireModel::Fds));
  EXPECT_EQ(e.text.find("\n! "), std::string::npos) << "no value for a comment line: " << e.text;
  EXPECT_NE(e.text.find("&MATL ID=' O''NEIL?X', FYI='caf? ''best''', CONDUCTIVITY=1,"),
            std::string::npos)
      << e.text;
  ASSERT_EQ(e.warnings.size(), 2u);
  EXPECT_EQ(e.warnings[0],
            "material 1 \" O'NEIL\\x09X\": its name has bytes that are not printable ASCII, "
            "written as ? in ID");
  EXPECT_EQ(e.warnings[1],
            "material 1 \" O'NEIL\\x09X\": its comment has bytes that are not printable ASCII, "
            "written as ? in FYI");
  EXPECT_EQ(e.status, 0);
}

TEST(NamelistExport, CfastCutsALongCommentAt64CharactersWithAWarningFdsKeepsIt) {
  std::string comment(75, 'C');
  comment[63] = '\'';
  DataBank bank = BankOf({Material("LONG", comment, {{1, 1}, {2, 1000}, {3, 1}})});
  NamelistExport cfast = ExportNamelist(bank, Request(FireModel::Cfast, 1));
  std::string cut = comment.substr(0, 63) + "''";
  EXPECT_NE(cfast.text.find("MATERIAL='" + cut + "', "), std::string::npos) << cfast.text;
  ASSERT_EQ(cfast.warnings.size(), 1u);
  EXPECT_EQ(cfast.warnings[0],
            "material 1 \"LONG\": its comment is cut to the 64 characters that CFAST's "
            "MATERIAL holds");
  EXPECT_EQ(cfast.status, 0);

  NamelistExport fds = ExportNamelist(bank, Request(FireModel::Fds));
  EXPECT_NE(fds.text.find("FYI='" + comment.substr(0, 63) + "''" + comment.substr(64) + "', "),
            std::string::npos);
  EXPECT_TRUE(fds.warnings.empty());
}

TEST(NamelistExport, AMaterialWithoutConductivitySpecificHeatOrDensityIsLeftOut) {
  struct Case {
    std::initializer_list<std::pair<int, double>> values;
    const char* missing;
  } cases[] = {
      {{{2, 1}, {3, 1}}, "ZJOZZ is 0"},
      {{{1, 1}, {3, 1}}, "ZCOZZ is 0"},
      {{{1, 1}, {2, 1}, {3, -5}}, "VMOZZ is -5"},
      {{{1, -0.5}, {2, -1E-300}}, "ZJOZZ is -0.5, ZCOZZ is -1E-300, VMOZZ is 0"},
  };
  for (const Case& c : cases) {
    DataBank bank = BankOf({Pine(), Material("BAD", "", c.values), Pine()});
    for (FireModel model : {FireModel::Fds, FireModel::Cfast}) {
      NamelistExport e = ExportNamelist(bank, Request(model, 1));
      EXPECT_EQ(e.text.find("BAD"), std::string::npos) << e.text;
      ASSERT_EQ(e.warnings.size(), 2u);
      EXPECT_EQ(e.warnings[0], std::string("material 2 \"BAD\": left out: ") + c.missing +
                                   " (conductivity, specific heat and density must be above 0)");
      // The two PINEs are written; the second gets the first number free.
      EXPECT_EQ(e.warnings[1], "material 3 \"PINE\": its ID is taken, written as 'PINE 2'");
      EXPECT_NE(e.text.find("ID='PINE 2'"), std::string::npos);
      EXPECT_EQ(e.status, 1);
    }
  }
}

// A value that breaks a physical rule is written as it stands, with the
// rule's words; the status stays 0.
TEST(NamelistExport, AValueThatBreaksAPhysicalRuleIsWrittenWithAWarning) {
  MaterialRecord slips = Pine();
  slips.values[2] = 2.85;  // kJ/(kg K) in the J/(kg K) field
  slips.values[4] = 90;    // a percentage
  for (FireModel model : {FireModel::Fds, FireModel::Cfast}) {
    NamelistExport e = ExportNamelist(BankOf({Pine(), slips}), Request(model, 1));
    EXPECT_NE(e.text.find("SPECIFIC_HEAT=0.00285, DENSITY=640"), std::string::npos) << e.text;
    EXPECT_NE(e.text.find("EMISSIVITY=90 /"), std::string::npos) << e.text;
    EXPECT_EQ(e.warnings, (std::vector<std::string>{
                              "material 2 \"PINE\": ZCOZZ .28500E+01 J/(KG K) is below 50: looks "
                              "like kJ/(kg K)",
                              "material 2 \"PINE\": EB .90000E+02 is above 1: an emissivity "
                              "cannot be",
                              "material 2 \"PINE\": its ID is taken, written as 'PINE 2'"}));
    EXPECT_EQ(e.status, 0);
  }
}

TEST(NamelistExport, AnEmissivityOfZeroOrLessIsLeftOutOfTheGroup) {
  for (double emissivity : {0.0, -0.3}) {
    DataBank bank = BankOf({Material("X", "", {{1, 1}, {2, 1000}, {3, 1}, {4, emissivity}})});
    NamelistExport fds = ExportNamelist(bank, Request(FireModel::Fds));
    EXPECT_NE(fds.text.find("DENSITY=1 /\n"), std::string::npos) << fds.text;
    NamelistExport cfast = ExportNamelist(bank, Request(FireModel::Cfast, 2));
    EXPECT_NE(cfast.text.find("DENSITY=1, THICKNESS=2 /\n"), std::string::npos) << cfast.text;
    EXPECT_TRUE(fds.warnings.empty());
    EXPECT_EQ(fds.status, 0);
  }
}

TEST(NamelistExport, NoIdIsWrittenTwiceTheFirstFreeNumberIsAppended) {
  auto any = [](const char* name) { return Material(name, "", {{1, 1}, {2, 1000}, {3, 1}}); };
  struct Case {
    std::vector<MaterialRecord> materials;
    std::vector<int> wanted;  // empty: all
    FireModel model;
    const char* ids;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {{any("OAK"), any("OAK 3"), any("OAK")},
       {},
       FireModel::Fds,
       "'OAK';'OAK 3';'OAK 2';",
       {"material 3 \"OAK\": its ID is taken, written as 'OAK 2'"}},
      {{any("OAK"), any("OAK 3"), any("OAK")},
       {1, 1, 1},
       FireModel::Cfast,
       "'OAK';'OAK 2';'OAK 3';",
       {"material 1 \"OAK\": its ID is taken, written as 'OAK 2'",
        "material 1 \"OAK\": its ID is taken, written as 'OAK 3'"}},
      // Names that become one ID once the bytes that are not printable ASCII
      // are ?; a number already written is passed over.
      {{any("caf\xE9"), any("caf? 2"), any("caf\xE8"), any("oak"), any("OAK")},
       {},
       FireModel::Fds,
       "'caf?';'caf? 2';'caf? 3';'oak';'OAK';",
       {"material 1 \"caf\xE9\": its name has bytes that are not printable ASCII, written as ? "
        "in ID",
        "material 3 \"caf\xE8\": its name has bytes that are not printable ASCII, written as ? "
        "in ID",
        "material 3 \"caf\xE8\": its ID is taken, written as 'caf? 3'"}},
  };
  for (const Case& c : cases) {
    DataBank bank;
    for (const MaterialRecord& m : c.materials) bank.slot(++bank.count) = m;
    NamelistExport e = ExportNamelist(bank, Request(c.model, 1, c.wanted));
    std::string ids;
    for (size_t at = e.text.find("ID="); at != std::string::npos; at = e.text.find("ID=", at + 1))
      ids += e.text.substr(at + 3, e.text.find(',', at) - at - 3) + ";";
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(e.warnings, c.warnings);
    EXPECT_EQ(e.status, 0);
  }
}

// Every value of the 40 set, in the bank's five digits.
std::initializer_list<std::pair<int, double>> EveryValue() {
  static const std::initializer_list<std::pair<int, double>> values = {
      {5, 12},    {6, 5.9},   {7, 0.7},    {8, 1.79E7}, {9, 1.8E6}, {10, 573.12},
      {11, 1.33}, {12, 5E-3}, {13, 0.015}, {14, 1E-3},  {15, 0.54}, {16, 2},
      {17, 623},  {18, 30},   {19, 600},   {20, 0.8},   {21, 1},    {40, -2.5}};
  return values;
}

TEST(NamelistExport, TheCommentLineNamesEachValueUnderTheGroupThatTakesIt) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int, double>> values;
    const char* fds;  // empty: no line
    const char* cfast;
  } cases[] = {
      {"nothing set", {}, "", ""},
      {"QF alone, CHI not given",
       {{8, 1.79E7}},
       "! X: &REAC HEAT_OF_COMBUSTION=17900 (CHI not given: QF as complete)\n",
       "! X: &CHEM HEAT_OF_COMBUSTION=17900 (CHI not given: QF as complete)\n"},
      {"QF x CHI on five digits, rounded to five",
       {{8, 1.2345E7}, {7, 0.77777}},
       "! X: &REAC HEAT_OF_COMBUSTION=9601.6\n",
       "! X: &CHEM HEAT_OF_COMBUSTION=9601.6\n"},
      {"CHI without QF has no parameter",
       {{7, 0.7}},
       "! X: no FDS parameter: CHI 0.7\n",
       "! X: no CFAST parameter: CHI 0.7\n"},
      {"an ignition temperature",
       {{17, 573.15}},
       "! X: &SURF IGNITION_TEMPERATURE=300\n",
       "! X: &FIRE IGNITION_CRITERION='TEMPERATURE', SETPOINT=300 (a target's temperature, "
       "DEVC_ID)\n"},
      {"0 degrees C is written",
       {{17, 273.15}, {13, 0.1}},
       "! X: &REAC SOOT_YIELD=0.1; &SURF IGNITION_TEMPERATURE=0\n",
       "! X: &CHEM SOOT_YIELD=0.1; &FIRE IGNITION_CRITERION='TEMPERATURE', SETPOINT=0 (a target's "
       "temperature, DEVC_ID)\n"},
      {"small values",
       {{9, 2.5E-3}, {12, 1E-5}, {17, 1E3}},
       "! X: &REAC CO_YIELD=1E-05; &SURF IGNITION_TEMPERATURE=726.85; &MATL "
       "HEAT_OF_REACTION=2.5E-06 (with N_REACTIONS=1)\n",
       "! X: &CHEM CO_YIELD=1E-05; &FIRE IGNITION_CRITERION='TEMPERATURE', SETPOINT=726.85 (a "
       "target's temperature, DEVC_ID); no CFAST parameter: QVAP 2.5E-06 KJ/KG\n"},
      {"large and negative values",
       {{8, 9.9999E305}, {13, -0.5}},
       "! X: &REAC HEAT_OF_COMBUSTION=9.9999E+302 (CHI not given: QF as complete), "
       "SOOT_YIELD=-0.5\n",
       "! X: &CHEM HEAT_OF_COMBUSTION=9.9999E+302 (CHI not given: QF as complete), "
       "SOOT_YIELD=-0.5\n"},
      {"pyrolysis temperatures near 0 degrees C and at the five digits' ends",
       {{10, 273.16}, {17, 273.14}},
       "! X: &SURF IGNITION_TEMPERATURE=-0.01; &MATL REFERENCE_TEMPERATURE=0.01 (with "
       "N_REACTIONS=1)\n",
       "! X: &FIRE IGNITION_CRITERION='TEMPERATURE', SETPOINT=-0.01 (a target's temperature, "
       "DEVC_ID); no CFAST parameter: ZKOPY 0.01 DEG C\n"},
      {"a pyrolysis temperature at the five digits' ends",
       {{10, 99999}, {17, 1.0001E-5}},
       "! X: &SURF IGNITION_TEMPERATURE=-273.149989999; &MATL REFERENCE_TEMPERATURE=99725.85 "
       "(with N_REACTIONS=1)\n",
       "! X: &FIRE IGNITION_CRITERION='TEMPERATURE', SETPOINT=-273.149989999 (a target's "
       "temperature, DEVC_ID); no CFAST parameter: ZKOPY 99725.85 DEG C\n"},
      {"every value", EveryValue(),
       "! X: &REAC HEAT_OF_COMBUSTION=12530, SOOT_YIELD=0.015, CO_YIELD=0.005; &SURF "
       "IGNITION_TEMPERATURE=349.85; &MATL REFERENCE_TEMPERATURE=299.97, HEAT_OF_REACTION=1800 "
       "(with N_REACTIONS=1); no FDS parameter: XGAMMA 12, XGAMAS 5.9, FCO2 1.33, FHC 0.001, "
       "FH2O 0.54, AFIRE 2, PSI 30, TBURN 600, ZUFZZ 0.8, ITEM21 1, ITEM40 -2.5\n",
       "! X: &CHEM HEAT_OF_COMBUSTION=12530, SOOT_YIELD=0.015, CO_YIELD=0.005; &FIRE "
       "IGNITION_CRITERION='TEMPERATURE', SETPOINT=349.85 (a target's temperature, DEVC_ID); no "
       "CFAST parameter: QVAP 1800 KJ/KG, ZKOPY 299.97 DEG C, XGAMMA 12, XGAMAS 5.9, FCO2 1.33, "
       "FHC 0.001, FH2O 0.54, AFIRE 2, PSI 30, TBURN 600, ZUFZZ 0.8, ITEM21 1, ITEM40 -2.5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaterialRecord m = Material("X", "", c.values);
    m.values[1] = m.values[2] = m.values[3] = 1;
    for (FireModel model : {FireModel::Fds, FireModel::Cfast}) {
      std::string text = ExportNamelist(BankOf({m}), Request(model, 1)).text;
      std::string after = text.substr(text.find('\n') + 1);
      EXPECT_EQ(after.substr(0, after.find("&MATL ID")), model == FireModel::Fds ? c.fds : c.cfast);
    }
  }
}

TEST(NamelistExport, ReactionsPutZkopyAndQvapOnTheGroupOrWriteItInert) {
  NamelistRequest r = Request(FireModel::Fds);
  r.reactionSpecies = "WOOD'S GAS";
  MaterialRecord noZkopy = Pine();
  MaterialRecord noQvap = Pine();
  noQvap.values[9] = 0;
  noQvap.values[10] = 573.12;
  MaterialRecord both = Pine();
  both.values[10] = 573.12;
  MaterialRecord neither = Material("STEEL", "", {{1, 53.3}, {2, 440}, {3, 7850}});
  NamelistExport e = ExportNamelist(BankOf({both, noZkopy, noQvap, neither}), r);
  EXPECT_EQ(
      e.text,
      "! PELTORI data bank in bank: FDS material groups\n"
      "! PINE: &REAC HEAT_OF_COMBUSTION=17900 (CHI not given: QF as complete), "
      "SOOT_YIELD=0.015, CO_YIELD=0.005; &SURF IGNITION_TEMPERATURE=349.85\n"
      "&MATL ID='PINE', FYI='Drysdale, 3rd ed.', CONDUCTIVITY=0.14, SPECIFIC_HEAT=2.85, "
      "DENSITY=640, EMISSIVITY=0.9, N_REACTIONS=1, REFERENCE_TEMPERATURE=299.97, "
      "HEAT_OF_REACTION=1800, SPEC_ID='WOOD''S GAS', NU_SPEC=1 /\n" +
          PineFdsComment +
          "&MATL ID='PINE 2', FYI='Drysdale, 3rd ed.', CONDUCTIVITY=0.14, "
          "SPECIFIC_HEAT=2.85, DENSITY=640, EMISSIVITY=0.9 /\n"
          "! PINE: &REAC HEAT_OF_COMBUSTION=17900 (CHI not given: QF as complete), "
          "SOOT_YIELD=0.015, CO_YIELD=0.005; &SURF IGNITION_TEMPERATURE=349.85; &MATL "
          "REFERENCE_TEMPERATURE=299.97 (with N_REACTIONS=1)\n"
          "&MATL ID='PINE 3', FYI='Drysdale, 3rd ed.', CONDUCTIVITY=0.14, "
          "SPECIFIC_HEAT=2.85, DENSITY=640, EMISSIVITY=0.9 /\n"
          "&MATL ID='STEEL', FYI='', CONDUCTIVITY=53.3, SPECIFIC_HEAT=0.44, DENSITY=7850 /\n");
  EXPECT_EQ(e.warnings, (std::vector<std::string>{
                            "material 2 \"PINE\": its ID is taken, written as 'PINE 2'",
                            "material 2 \"PINE\": written inert: ZKOPY is 0",
                            "material 3 \"PINE\": its ID is taken, written as 'PINE 3'",
                            "material 3 \"PINE\": written inert: QVAP is 0",
                            "material 4 \"STEEL\": written inert: ZKOPY is 0, QVAP is 0",
                        }));
  EXPECT_EQ(e.status, 0);
}

TEST(NamelistExport, MaterialsGivenAreWrittenInTheirOrder) {
  DataBank bank = BankOf({Material("A", "", {{1, 1}, {2, 1000}, {3, 1}}),
                          Material("B", "", {{1, 1}, {2, 1000}, {3, 1}}),
                          Material("C", "", {{1, 1}, {2, 1000}, {3, 1}})});
  NamelistExport e = ExportNamelist(bank, Request(FireModel::Fds, 0, {3, 1}));
  EXPECT_EQ(e.text,
            "! PELTORI data bank in bank: FDS material groups\n"
            "&MATL ID='C', FYI='', CONDUCTIVITY=1, SPECIFIC_HEAT=1, DENSITY=1 /\n"
            "&MATL ID='A', FYI='', CONDUCTIVITY=1, SPECIFIC_HEAT=1, DENSITY=1 /\n");
}

TEST(NamelistExport, TheHeadingNamesTheDirectoryAsGivenWithNoLineEndInIt) {
  NamelistRequest r = Request(FireModel::Fds);
  r.directory = "";
  EXPECT_EQ(ExportNamelist(DataBank{}, r).text,
            "! PELTORI data bank in the current directory: FDS material groups\n");
  r.directory = "../x\n&MATL ID='Y' /";
  EXPECT_EQ(ExportNamelist(DataBank{}, r).text,
            "! PELTORI data bank in ../x?&MATL ID='Y' /: FDS material groups\n");
}

}  // namespace
}  // namespace peltori::pelbank
