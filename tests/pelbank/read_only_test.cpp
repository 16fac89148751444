// A bank that this user may read but not write: peltori lists and views it,
// pelbank checks and exports it, and neither changes a byte. Files of mode
// 0444 stop no one who runs as root, so as root the programs run as the
// user nobody; where that cannot be done the test is skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/other_user.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

class ReadOnlyBank : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const ProgramForUser* program : {&peltori, &pelbank})
      if (!program->whyNot().empty()) GTEST_SKIP() << program->whyNot();
    dir.write("PELNAM", names);
    dir.write("PELDAT", values);
    ASSERT_EQ(::chmod(dir.pathOf("PELNAM").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.pathOf("PELDAT").c_str(), 0444), 0);
    // The directory may be searched by anyone and written by its owner alone.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  }

  RunResult run(const ProgramForUser& program, const std::vector<std::string>& arguments,
                std::string_view input = {}) {
    return RunProgram(program.command(arguments), dir.path(), input);
  }

  void expectUnchanged() {
    EXPECT_EQ(dir.read("PELNAM"), names);
    EXPECT_EQ(dir.read("PELDAT"), values);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }

  const std::string names = Fixture("pelbank/PELNAM.two_materials");
  const std::string values = Fixture("pelbank/PELDAT.two_materials");
  TempDir dir;
  ProgramForUser peltori{PeltoriBinary()};
  ProgramForUser pelbank{PelbankBinary()};
};

TEST_F(ReadOnlyBank, PeltoriListsAndViewsIt) {
  // The pause, the list and its pause, View of material 1 and its pause;
  // then the input ends at the next list's pause.
  RunResult r = run(peltori, {}, "\n\nV\n1\n\n");
  EXPECT_EQ(r.exitStatus, 4) << r.err;
  EXPECT_NE(r.err.find("File=CON"), std::string::npos) << r.err;  // the end of the input
  EXPECT_NE(r.out.find("\n 1 PINE"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("\nCurrent data for PINE"), std::string::npos) << r.out;
  expectUnchanged();
}

TEST_F(ReadOnlyBank, PelbankChecksAndExportsIt) {
  RunResult r = run(pelbank, {"check"});
  EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  r = run(pelbank, {"export"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("PINE"), std::string::npos) << r.out;
  expectUnchanged();
}

}  // namespace
}  // namespace peltori::testing
