// A bank that this user may read but not write: peltori lists and views it,
// pelbank checks and exports it, and neither changes a byte. Files of mode
// 0444 stop no one who runs as root, so as root the programs run as the
// user nobody (setpriv); where that cannot be done the test is skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

constexpr const char* Setpriv = "/usr/bin/setpriv";

class ReadOnlyBank : public ::testing::Test {
 protected:
  void SetUp() override {
    asRoot_ = ::geteuid() == 0;
    if (asRoot_ && ::access(Setpriv, X_OK) != 0)
      GTEST_SKIP() << "running as root without " << Setpriv << " to drop privileges";
    dir.write("PELNAM", names);
    dir.write("PELDAT", values);
    ASSERT_EQ(::chmod(dir.pathOf("PELNAM").c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.pathOf("PELDAT").c_str(), 0444), 0);
    // The directory may be searched by anyone and written by its owner alone.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  }

  RunResult run(const std::string& binary, const std::vector<std::string>& arguments,
                std::string_view input = {}) {
    std::vector<std::string> command{binary};
    if (asRoot_) command = {Setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups", binary};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command, dir.path(), input);
  }

  void expectUnchanged() {
    EXPECT_EQ(dir.read("PELNAM"), names);
    EXPECT_EQ(dir.read("PELDAT"), values);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }

  const std::string names = Fixture("pelbank/PELNAM.two_materials");
  const std::string values = Fixture("pelbank/PELDAT.two_materials");
  TempDir dir;
  bool asRoot_ = false;
};

TEST_F(ReadOnlyBank, PeltoriListsAndViewsIt) {
  // The pause, the list and its pause, View of material 1 and its pause;
  // then the input ends at the next list's pause.
  RunResult r = run(PeltoriBinary(), {}, "\n\nV\n1\n\n");
  EXPECT_EQ(r.exitStatus, 4) << r.err;
  EXPECT_NE(r.err.find("File=CON"), std::string::npos) << r.err;  // the end of the input
  EXPECT_NE(r.out.find("\n 1 PINE"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("\nCurrent data for PINE"), std::string::npos) << r.out;
  expectUnchanged();
}

TEST_F(ReadOnlyBank, PelbankChecksAndExportsIt) {
  RunResult r = run(PelbankBinary(), {"check"});
  EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  r = run(PelbankBinary(), {"export"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("PINE"), std::string::npos) << r.out;
  expectUnchanged();
}

}  // namespace
}  // namespace peltori::testing
