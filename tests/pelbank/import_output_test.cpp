// pelbank import whose standard output cannot take the summary: a full
// device, a pipe whose reader has gone. A save that is done is reported as
// done on standard error, status 1; an import that changed nothing keeps
// status 2.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {

// The name of each way of losing the output, in test names and where a
// failure shows the parameter (found by the test framework beside the type).
static const char* NameOf(LostOutput output) {
  return output == LostOutput::FullDevice ? "DevFull" : "ClosedPipe";
}
static void PrintTo(LostOutput output, std::ostream* os) { *os << NameOf(output); }

namespace {

class PelbankImportOutput : public ::testing::TestWithParam<LostOutput> {
 protected:
  void SetUp() override {
    dir.write("PELNAM", names);
    dir.write("PELDAT", values);
  }
  const std::string names = Fixture("pelbank/PELNAM.two_materials");
  const std::string values = Fixture("pelbank/PELDAT.two_materials");
  TempDir dir;
};

TEST_P(PelbankImportOutput, ADoneSaveWhoseSummaryIsLostIsStatusOne) {
  dir.write("in.csv", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nELM,0.16,1700,650\n");
  RunResult r = RunPelbankLosingOutput({"import", "in.csv"}, dir.path(), GetParam());
  EXPECT_EQ(r.signal, 0) << "the import was ended by signal " << r.signal;
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err, "pelbank: saved; the summary could not be written\n");
  EXPECT_EQ(dir.read("PELNAM").size(), 3u * 100 + 25);  // ELM is in the bank
  EXPECT_EQ(dir.read("PELNAM").substr(200, 3), "ELM");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM", "in.csv"}));
}

TEST_P(PelbankImportOutput, NothingChangedStaysStatusTwo) {
  dir.write("in.csv", "NAME,VMOZZ\nELM,650\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", "--dry-run", "in.csv"},
        std::vector<std::string>{"import", "missing.csv"}}) {
    SCOPED_TRACE(args[1]);
    RunResult r = RunPelbankLosingOutput(args, dir.path(), GetParam());
    EXPECT_EQ(r.signal, 0) << "the import was ended by signal " << r.signal;
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(dir.read("PELNAM"), names);
    EXPECT_EQ(dir.read("PELDAT"), values);
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, PelbankImportOutput,
                         ::testing::Values(LostOutput::FullDevice, LostOutput::ClosedPipe),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace peltori::testing
