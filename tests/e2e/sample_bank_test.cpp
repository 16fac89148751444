// The sample bank in examples/: the program loads it whole and writes it
// back unchanged, so it is exactly what a save of those materials writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

// examples/ stands beside tests/ in the source tree.
std::string SampleFile(const std::string& name) { return Fixture("../../examples/" + name); }

TEST(SampleBank, LoadsAndIsWrittenBackByteForByte) {
  const std::string names = SampleFile("PELNAM");
  const std::string values = SampleFile("PELDAT");
  ASSERT_FALSE(names.empty());
  ASSERT_FALSE(values.empty());

  TempDir dir;
  dir.write("PELNAM", names);
  dir.write("PELDAT", values);
  RunResult run = RunPeltori(dir.path(), "\n\nE\n");  // the pause, the list's pause, Exit
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // A bank loaded in part, or a value that does not read back as written,
  // would change the files.
  EXPECT_EQ(dir.read("PELNAM"), names);
  EXPECT_EQ(dir.read("PELDAT"), values);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

}  // namespace
}  // namespace peltori::testing
