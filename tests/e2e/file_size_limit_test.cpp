// A file-size limit (ulimit -f) smaller than the new bank: the write that
// passes it fails (EFBIG) instead of the process dying of SIGXFSZ, so the
// save ends as any failed write ends it: the report, the temporaries
// removed, the old bank as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/background_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

using namespace screens;

constexpr long Limit = 2048;  // bytes, as `ulimit -f 2` gives in blocks of 1024

FinishedRun RunLimited(const std::string& binary, const std::vector<std::string>& arguments,
                       const TempDir& dir, const std::string& input) {
  BackgroundRun run;
  run.binary = binary;
  run.arguments = arguments;
  run.directory = dir.path();
  run.fileSizeLimit = Limit;
  return RunToTheEnd(run, input);
}

// 30 materials: 3025 bytes of names, with LF line ends so that a save
// would change them.
void PutBank(const TempDir& dir) {
  dir.write("PELNAM", WithLineEnds(NameFile(MaterialNames(30)), "\n"));
  dir.write("PELDAT", WithLineEnds(ValueFile(30), "\n"));
}

TEST(FileSizeLimit, ExitReportsAWriteFailureAndLeavesTheBank) {
  TempDir dir;
  PutBank(dir);
  const std::string names = dir.read("PELNAM"), values = dir.read("PELDAT");
  ASSERT_GT(names.size(), static_cast<size_t>(Limit));
  FinishedRun run = RunLimited(PeltoriBinary(), {}, dir, "\n\nE\n");
  EXPECT_EQ(run.end.signal, 0) << "ended by " << strsignal(run.end.signal);
  EXPECT_EQ(run.end.exitStatus, 4);
  EXPECT_EQ(run.err.substr(0, run.err.find(',') + 1),
            "\r\nWrite failure reported by the system (disk full?),")
      << run.err;
  EXPECT_NE(run.err.find("File=PELNAM, Unit=8"), std::string::npos) << run.err;
  EXPECT_EQ(dir.read("PELNAM"), names);
  EXPECT_EQ(dir.read("PELDAT"), values);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

TEST(FileSizeLimit, PelbankImportFailsWithNothingChanged) {
  TempDir dir;
  PutBank(dir);
  const std::string names = dir.read("PELNAM"), values = dir.read("PELDAT");
  TempDir table;
  table.write("in.csv", "NAME,ZJOZZ\nNEW,1\n");
  FinishedRun run = RunLimited(PelbankBinary(), {"import", table.pathOf("in.csv")}, dir, "");
  EXPECT_EQ(run.end.signal, 0) << "ended by " << strsignal(run.end.signal);
  EXPECT_EQ(run.end.exitStatus, 2);
  EXPECT_NE(run.err.find("pelbank: PELNAM: the save failed"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.read("PELNAM"), names);
  EXPECT_EQ(dir.read("PELDAT"), values);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

}  // namespace
}  // namespace peltori::testing
