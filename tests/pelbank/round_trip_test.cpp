// Export, then import into an empty directory, gives back the bank that was
// loaded: PELNAM and PELDAT byte for byte as a save of it writes them, for
// banks with negative values, values near the limits of a double and of
// the field's five digits, the sample bank, and a bank loaded in part.
#include <gtest/gtest.h>

#include "bank/bank_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

struct BankFixture {
  const char* title;
  const char* names;
  const char* values;
};

const BankFixture Banks[] = {
    {"negatives and limits", "pelbank/PELNAM.limits", "pelbank/PELDAT.limits"},
    {"sample bank", "../../examples/PELNAM", "../../examples/PELDAT"},
    {"two materials", "pelbank/PELNAM.two_materials", "pelbank/PELDAT.two_materials"},
    {"fifty of fifty-two loaded", "pelbank/PELNAM.fifty_two_materials",
     "pelbank/PELDAT.fifty_materials"},
};

// What the bank's own save writes for the bank that `dir` loads.
void SaveOfTheLoadedBank(const TempDir& dir, const TempDir& into) {
  Unit unit{Unit::BankUnitNumber};
  BankFileNames from;
  from.directory = dir.path();
  DataBank bank;
  LoadNotices notices;
  IoStatus loaded = LoadDataBank(unit, from, bank, notices);
  ASSERT_TRUE(loaded.ok()) << loaded.code();
  BankFileNames to;
  to.directory = into.path();
  IoStatus saved = SaveDataBank(unit, to, bank);
  ASSERT_TRUE(saved.ok()) << saved.code();
}

TEST(PelbankRoundTripOfFixtures, ImportOfTheExportIsASaveOfTheLoadedBank) {
  for (const BankFixture& fixture : Banks) {
    SCOPED_TRACE(fixture.title);
    TempDir original, expected, copy;
    original.write("PELNAM", Fixture(fixture.names));
    original.write("PELDAT", Fixture(fixture.values));
    SaveOfTheLoadedBank(original, expected);

    RunResult exported = RunPelbank({"export"}, original.path());
    ASSERT_EQ(exported.exitStatus, 0) << exported.err;
    RunResult imported = RunPelbank({"import", "-", copy.path()}, original.path(), exported.out);
    ASSERT_EQ(imported.exitStatus, 0) << imported.err;
    EXPECT_EQ(copy.read("PELNAM"), expected.read("PELNAM"));
    EXPECT_EQ(copy.read("PELDAT"), expected.read("PELDAT"));
    EXPECT_EQ(copy.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

// Each negative value is taken, with a warning at its cell that shows it as
// the save writes it.
TEST(PelbankRoundTripOfFixtures, NegativeValuesAreTakenWithAWarning) {
  TempDir original, copy;
  original.write("PELNAM", Fixture("pelbank/PELNAM.limits"));
  original.write("PELDAT", Fixture("pelbank/PELDAT.limits"));
  RunResult exported = RunPelbank({"export"}, original.path());
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;
  copy.write("in.csv", exported.out);
  RunResult r = RunPelbank({"import", "in.csv"}, copy.path());
  EXPECT_EQ(r.exitStatus, 0);
  std::string prompts = ": peltori refuses negative values at its prompts\n";
  EXPECT_EQ(
      r.err.substr(0, r.err.find('\n') + 1),
      "in.csv:2:72: warning: column 4 (ZJOZZ): \"-.1235E+05\" is negative (-.1235E+05)" + prompts);
  EXPECT_NE(r.err.find("in.csv:2:83: warning: column 5 (ZCOZZ): \"-.1797E+309\" is negative "
                       "(-.1797+309)" +
                       prompts),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("in.csv:4:279: warning: column 27 (ITEM24): \"-.1000E+146\" is negative "
                       "(-.1000+146)" +
                       prompts),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  // One warning for each negative value that check reports in the bank.
  RunResult check = RunPelbank({"check"}, original.path());
  size_t negatives = 0;
  for (size_t at = 0; (at = check.out.find("is negative", at)) != std::string::npos; ++at)
    ++negatives;
  size_t warned = 0;
  for (size_t at = 0; (at = r.err.find("is negative", at)) != std::string::npos; ++at) ++warned;
  EXPECT_EQ(negatives, 11u);
  EXPECT_EQ(warned, negatives);
}

}  // namespace
}  // namespace peltori::testing
