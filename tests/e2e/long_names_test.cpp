// A bank whose file is reached through a link to a name so long that the
// save's own names beside it (the record, a temporary) are longer than a
// file name may be: the save fails as the system refuses such a name, and
// the bank is left as it was, with nothing of the save beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/screens_and_files.h"
#include "support/failure_reports.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::screens {
namespace {

struct LongCase {
  const char* linked;  // the file reached through a link to a long name
  const char* report;  // what the failure report and pelbank name
};

TEST(LongNames, ASaveWhoseNamesCannotBeMadeFailsAndLeavesTheBank) {
  const std::string longName(240, 'L');  // the save's names beside it are 260 and more
  for (const LongCase& c : {LongCase{"PELNAM", "PELNAM"}, LongCase{"PELDAT", "PELDAT"}}) {
    SCOPED_TRACE(c.linked);
    TempDir dir;
    dir.write("PELNAM", NameFile({"ALPHA", "BETA"}));
    dir.write("PELDAT", ValueFile(2));
    std::filesystem::rename(dir.pathOf(c.linked), dir.pathOf(longName));
    std::filesystem::create_symlink(longName, dir.pathOf(c.linked));
    const auto before = Snapshot(dir);

    RunResult exit = RunPeltori(dir.path(), "\n\nE\n");
    EXPECT_EQ(exit.exitStatus, 4) << exit.err;
    EXPECT_EQ(exit.err, ReportOn(IoFailure::CannotCreate, c.report, 8));
    EXPECT_EQ(Snapshot(dir), before);

    dir.write("in.csv", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,0.17,1090,640\n");
    RunResult import = RunPelbank({"import", "in.csv", "."}, dir.path());
    EXPECT_EQ(import.exitStatus, 2) << import.err;
    EXPECT_NE(import.err.find(std::string("./") + c.report +
                              ": the save failed: Cannot open or create the file: "
                              "File name too long"),
              std::string::npos)
        << import.err;
    auto after = Snapshot(dir);
    after.erase("in.csv");
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace peltori::testing::screens
