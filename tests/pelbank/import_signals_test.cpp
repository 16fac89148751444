// pelbank import's save under signals: it is guarded as peltori's is. A
// signal that the caller left ignored (nohup) stays ignored during the
// save, which then completes; any other ends the import as the signal
// would, with the old bank whole and nothing beside it; a second signal
// waits for the first one's handler.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/background_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// One material, ALPHA, with LF line ends: any save changes the bytes.
const std::string OldNames = Padded("ALPHA", 98) + "\n" + Padded("", 23) + "\n";
std::string OldValues() {
  std::string record;
  for (int j = 1; j <= 40; ++j) record += ".10000E+01";
  return record + "\n";
}

struct Import {
  TempDir bank;
  TempDir scratch;
  std::string countFile = scratch.pathOf("calls");

  Import() {
    bank.write("PELNAM", OldNames);
    bank.write("PELDAT", OldValues());
    scratch.write("in.csv", "NAME,COMMENT,ZJOZZ\nBETA,NEW ONE,0.5\n");
  }

  // The import, its first rename stalled (and the call after it, if asked).
  pid_t start(std::vector<int> ignored, const std::string& nextDelayMs = "0") {
    BackgroundRun run;
    run.binary = PelbankBinary();
    run.arguments = {"import", scratch.pathOf("in.csv")};
    run.directory = bank.path();
    run.ignoredSignals = std::move(ignored);
    run.errors = scratch.pathOf("err");
    run.environment =
        WithFaultInjector({"FAULT_CALL=rename", "FAULT_AT=1", "FAULT_DELAY_MS=1500",
                           "FAULT_NEXT_DELAY_MS=" + nextDelayMs, "FAULT_COUNT_FILE=" + countFile});
    return StartInBackground(run);
  }

  void expectOldBankAlone() const {
    EXPECT_EQ(bank.read("PELNAM"), OldNames);
    EXPECT_EQ(bank.read("PELDAT"), OldValues());
    EXPECT_EQ(bank.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
};

TEST(ImportSignals, IgnoredByTheCallerTheyStayIgnoredAndTheSaveCompletes) {
  for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    Import import;
    pid_t pid = import.start({signal});
    KillUnlessEnded cleanup(pid);
    ASSERT_GT(WaitForCall(import.countFile, "rename", 1), 0u) << "the save never renamed";
    kill(pid, signal);
    RunEnd end = WaitForEnd(pid);
    EXPECT_EQ(end.signal, 0);
    EXPECT_EQ(end.exitStatus, 0) << import.scratch.read("err");
    EXPECT_EQ(import.bank.read("PELNAM").substr(100, 5), "BETA ");
    EXPECT_EQ(import.bank.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

TEST(ImportSignals, NotIgnoredTheyEndTheImportAndTheOldBankStays) {
  for (int signal : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    Import import;
    pid_t pid = import.start({});
    KillUnlessEnded cleanup(pid);
    ASSERT_GT(WaitForCall(import.countFile, "rename", 1), 0u) << "the save never renamed";
    kill(pid, signal);
    RunEnd end = WaitForEnd(pid);
    EXPECT_EQ(end.signal, signal);
    import.expectOldBankAlone();
  }
}

TEST(ImportSignals, ASecondSignalWaitsForTheFirstOnesHandler) {
  Import import;
  pid_t pid = import.start({}, "1500");
  KillUnlessEnded cleanup(pid);
  size_t renameLine = WaitForCall(import.countFile, "rename", 1);
  ASSERT_GT(renameLine, 0u) << "the save never renamed";
  kill(pid, SIGINT);
  ASSERT_TRUE(WaitForCalls(import.countFile, renameLine + 1)) << "the handler made no call";
  kill(pid, SIGHUP);
  RunEnd end = WaitForEnd(pid);
  EXPECT_EQ(end.signal, SIGINT);  // the first signal's end, not the second's
  import.expectOldBankAlone();
}

}  // namespace
}  // namespace peltori::testing
