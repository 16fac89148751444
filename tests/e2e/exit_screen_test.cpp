// Exit with a screen that went away: the screen is completed before the
// save begins, so a failure to show it ends the run through the failure
// report with the bank files exactly as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

// A bank that a save would rewrite in other bytes: its lines end in LF
// alone and it has no terminator record.
const std::string OldNames = std::string("OAK") + std::string(20, ' ') + "hard wood\n";
const std::string OldValues = "    1.5000\n";

TEST(ExitScreen, AScreenClosedBeforeExitStopsTheRunBeforeTheSave) {
  TempDir dir;
  dir.write("PELNAM", OldNames);
  dir.write("PELDAT", OldValues);

  // The pause after the banner and the pause after the list; at the menu
  // the screen goes away, and only then is E answered: every byte the
  // program writes to the screen after that answer meets a closed pipe.
  RunResult run =
      RunPeltoriClosingScreen(dir.path(), "\n\n", "Enter your choice: A, C, D, E, S or V", "E\n");

  ASSERT_NE(run.out.find("Enter your choice"), std::string::npos) << run.out;
  EXPECT_EQ(run.exitStatus, 4);
  // The close of the screen fails; the record is the unit's statement count.
  EXPECT_EQ(run.err.rfind("\r\nWrite failure reported by the system (disk full?),\r\n"
                          " File=CON, Unit=6, Record=",
                          0),
            0u)
      << run.err;
  EXPECT_TRUE(run.err.ends_with(", Position=0\r\n in _MAIN\r\n")) << run.err;
  EXPECT_EQ(dir.read("PELNAM"), OldNames);
  EXPECT_EQ(dir.read("PELDAT"), OldValues);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

}  // namespace
}  // namespace peltori::testing
