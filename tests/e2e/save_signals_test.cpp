// Signals that meet the save's own way back: a signal while a failed save
// puts the old bank back, and a second signal while the handler of the
// first one is still at work. The fault injector stalls the call at which
// the signal is to arrive; the test sends it once the call is reached.
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/background_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

using namespace screens;

void ExpectOldBankAlone(const TempDir& dir) {
  EXPECT_EQ(dir.read("PELNAM"), LfNameFile);
  EXPECT_EQ(dir.read("PELDAT"), LfValueFile);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

// peltori answering the pause, the list's pause and E, with the injector.
BackgroundRun PeltoriExit(const TempDir& dir, const TempDir& scratch,
                          std::vector<std::string> faults) {
  scratch.write("input", "\n\nE\n");
  BackgroundRun run;
  run.binary = PeltoriBinary();
  run.directory = dir.path();
  run.environment = WithFaultInjector(std::move(faults));
  run.input = scratch.pathOf("input");
  return run;
}

// peltori saving the old bank, the injector set by `faults` and counting
// its calls into the scratch directory; killed if the test ends first.
struct SavingRun {
  TempDir dir;
  TempDir scratch;
  std::string countFile = scratch.pathOf("calls");
  pid_t pid = -1;
  std::optional<KillUnlessEnded> cleanup;

  explicit SavingRun(std::vector<std::string> faults) {
    PutLfBank(dir);
    faults.push_back("FAULT_COUNT_FILE=" + countFile);
    pid = StartInBackground(PeltoriExit(dir, scratch, std::move(faults)));
    cleanup.emplace(pid);
  }
};

// The second rename fails, and the failed save renames the old name file
// back from its second name; the signal comes during that rename. The
// handler finishes putting the old bank back and removes the temporary of
// the new value file: the old bank stands alone.
TEST(SignalDuringTheWayBack, LeavesTheOldBankAndNoTemporary) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    SavingRun saving(
        {"FAULT_CALL=rename", "FAULT_AT=2", "FAULT_ERRNO=EIO", "FAULT_NEXT_DELAY_MS=600000"});
    const TempDir& dir = saving.dir;
    const std::string& countFile = saving.countFile;
    const pid_t pid = saving.pid;
    // The call after the failed second rename: the rename back.
    const size_t failed = WaitForCall(countFile, "rename", 2);
    const size_t reached = WaitForCall(countFile, "rename", 3);
    ASSERT_GT(failed, 0u);
    ASSERT_EQ(reached, failed + 1) << "the failed save never began its way back";
    kill(pid, signal);
    RunEnd end = WaitForEnd(pid);
    EXPECT_EQ(end.exitStatus, 1);
    ExpectOldBankAlone(dir);
  }
}

// The first signal comes while the first rename waits, and its handler
// begins to remove the temporaries; a second signal of another kind comes
// while the handler's first removal waits. It is held until the handler
// has ended the process: every call of the handler is made once, none is
// begun again by a second handler, and the old bank stands alone.
TEST(SecondSignalDuringTheHandler, DoesNotEnterItAgain) {
  const std::pair<int, int> pairs[] = {{SIGINT, SIGTERM}, {SIGTERM, SIGHUP}, {SIGHUP, SIGINT}};
  for (auto [first, second] : pairs) {
    SCOPED_TRACE(std::string(strsignal(first)) + " then " + strsignal(second));
    SavingRun saving(
        {"FAULT_CALL=rename", "FAULT_AT=1", "FAULT_DELAY_MS=600000", "FAULT_NEXT_DELAY_MS=1500"});
    const TempDir& dir = saving.dir;
    const std::string& countFile = saving.countFile;
    const pid_t pid = saving.pid;
    const size_t renameLine = WaitForCall(countFile, "rename", 1);
    ASSERT_GT(renameLine, 0u) << "the save never reached its first rename";
    kill(pid, first);
    ASSERT_TRUE(WaitForCalls(countFile, renameLine + 1)) << "the handler made no call";
    kill(pid, second);
    RunEnd end = WaitForEnd(pid);
    EXPECT_EQ(end.exitStatus, 1);
    ExpectOldBankAlone(dir);

    std::vector<CountedCall> calls = CountedCalls(countFile);
    std::set<std::string> handlerCalls;
    for (size_t i = renameLine; i < calls.size(); ++i)
      EXPECT_TRUE(handlerCalls.insert(calls[i].kind + " " + calls[i].path).second)
          << "made twice: " << calls[i].kind << " " << calls[i].path;
    EXPECT_GE(handlerCalls.size(), 3u);  // both temporaries and the second name
  }
}

}  // namespace
}  // namespace peltori::testing
