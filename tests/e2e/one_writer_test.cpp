// One writer at a time: a run that holds the bank's lock, and every other
// run that would write the bank while it does. The holder waits at its
// first pause, its input a pipe the test holds; the others are refused at
// once, before the banner, and no bank is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/background_run.h"
#include "support/holding_run.h"
#include "support/other_user.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

using namespace screens;

std::string Refusal(const std::string& directory, const std::string& process) {
  return "peltori: the data bank in " + directory + " is in use by another run" + process +
         "; nothing was changed\n";
}

void PutBank(const TempDir& dir, const std::vector<std::string>& names) {
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(static_cast<int>(names.size())));
}

const char* const ExitInput = "\n\nE\n";  // the pause, the list's pause, E
// Adds NEW (values 1 to 20, no corrections) and exits.
const std::string AddInput =
    "\n\nA\nNEW\nY\nNEW ONE\nY\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n"
    "19\n20\n\nN\n\nE\n";

TEST(OneWriter, ASecondRunIsRefusedBeforeItsBannerAndTheFirstGoesOn) {
  TempDir dir;
  PutBank(dir, {"ALPHA", "BETA"});
  HoldingRun first(dir.path());
  ASSERT_TRUE(first.started());

  RunResult second = RunPeltori(dir.path(), ExitInput);
  EXPECT_EQ(second.exitStatus, 4);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, Refusal(".", " (process " + std::to_string(first.pid()) + ")"));
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA", "BETA"}));

  // Given as DIR, the directory is named as given.
  TempDir elsewhere;
  RunResult named = RunProgram({PeltoriBinary(), dir.path()}, elsewhere.path(), ExitInput);
  EXPECT_EQ(named.exitStatus, 4);
  EXPECT_EQ(named.out, "");
  EXPECT_EQ(named.err, Refusal(dir.path(), " (process " + std::to_string(first.pid()) + ")"));

  // The first run deletes ALPHA and saves: its change stands.
  RunEnd end = first.finish("\n\nD\n1\nY\n\nE\n");
  EXPECT_EQ(end.exitStatus, 0) << first.errors();
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"BETA"}));
  EXPECT_TRUE(dir.exists("PELNAM.lock"));  // left in place, locking nothing now
  RunResult after = RunPeltori(dir.path(), ExitInput);
  EXPECT_EQ(after.exitStatus, 0) << after.err;
}

TEST(OneWriter, TheSameBankThroughSymbolicLinksIsTheSameLock) {
  TempDir store;
  PutBank(store, {"ALPHA"});
  TempDir links;
  std::filesystem::create_symlink(store.pathOf("PELNAM"), links.pathOf("PELNAM"));
  std::filesystem::create_symlink(store.pathOf("PELDAT"), links.pathOf("PELDAT"));
  for (bool holderUsesLinks : {false, true}) {
    SCOPED_TRACE(holderUsesLinks ? "holder through the links" : "holder in the bank's directory");
    HoldingRun first(holderUsesLinks ? links.path() : store.path());
    ASSERT_TRUE(first.started());
    RunResult second = RunPeltori(holderUsesLinks ? store.path() : links.path(), ExitInput);
    EXPECT_EQ(second.exitStatus, 4);
    EXPECT_EQ(second.out, "");
    EXPECT_NE(second.err.find("is in use by another run"), std::string::npos) << second.err;
    EXPECT_EQ(first.finish(ExitInput).exitStatus, 0) << first.errors();
  }
  EXPECT_EQ(store.read("PELNAM"), NameFile({"ALPHA"}));
  EXPECT_TRUE(std::filesystem::is_symlink(links.pathOf("PELNAM")));
}

TEST(OneWriter, ARunStartedRightAfterTheHolderWasKilledStartsNormally) {
  TempDir dir;
  PutBank(dir, {"ALPHA"});
  HoldingRun first(dir.path());
  ASSERT_TRUE(first.started());
  EXPECT_EQ(first.kill().signal, SIGKILL);
  RunResult next = RunPeltori(dir.path(), ExitInput);
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_EQ(next.err, "");
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));
}

TEST(OneWriter, PelbankImportDuringARunIsRefused) {
  TempDir dir;
  TempDir table;
  PutBank(dir, {"ALPHA"});
  table.write("in.csv", "NAME,ZJOZZ\nBETA,1\n");
  table.write("in.fds", "&MATL ID='BETA', CONDUCTIVITY=1 /\n");
  HoldingRun first(dir.path());
  ASSERT_TRUE(first.started());
  for (auto [format, file] : {std::pair{"csv", "in.csv"}, std::pair{"fds", "in.fds"}})
    for (bool named : {true, false}) {
      std::vector<std::string> arguments = {"import", "--format", format, table.pathOf(file)};
      if (named) arguments.push_back(dir.path());
      BackgroundRun run;
      run.binary = PelbankBinary();
      run.arguments = arguments;
      run.directory = dir.path();
      run.errors = table.pathOf("err");
      RunEnd end = WaitForEnd(StartInBackground(run));
      EXPECT_EQ(end.exitStatus, 2);
      EXPECT_EQ(table.read("err"), "pelbank: " + (named ? dir.path() : std::string(".")) +
                                       ": the data bank is in use by another run (process " +
                                       std::to_string(first.pid()) + "); nothing is imported\n");
    }
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));
  EXPECT_EQ(first.finish(ExitInput).exitStatus, 0) << first.errors();
}

// Two runs started together, over and over: one adds a material, the other
// deletes the first. Each either runs whole or is refused; whichever order
// they take, the bank that stays loads and holds every change of a run that
// ended with status 0.
TEST(OneWriter, TwoRunsAtOnceNeverLoseTheBank) {
  constexpr int Rounds = 150;
  int refused = 0, both = 0;
  for (int round = 0; round < Rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    TempDir scratch;
    PutBank(dir, {"ALPHA", "BETA", "GAMMA"});
    scratch.write("add", AddInput);
    scratch.write("delete", "\n\nD\n1\nY\n\nE\n");
    pid_t pids[2];
    const char* inputs[2] = {"add", "delete"};
    for (int i = 0; i < 2; ++i) {
      BackgroundRun run;
      run.binary = PeltoriBinary();
      run.directory = dir.path();
      run.input = scratch.pathOf(inputs[i]);
      run.errors = scratch.pathOf(std::string(inputs[i]) + ".err");
      // Each run's load waits a little at its first open, so that the two
      // runs overlap: without the lock both would load the same bank and
      // the later save would drop the other's change.
      run.environment = WithFaultInjector({"FAULT_CALL=open", "FAULT_AT=1", "FAULT_DELAY_MS=20"});
      pids[i] = StartInBackground(run);
    }
    RunEnd added = WaitForEnd(pids[0]);
    RunEnd deleted = WaitForEnd(pids[1]);
    ASSERT_TRUE(added.exitStatus == 0 || added.exitStatus == 4) << scratch.read("add.err");
    ASSERT_TRUE(deleted.exitStatus == 0 || deleted.exitStatus == 4) << scratch.read("delete.err");
    ASSERT_TRUE(added.exitStatus == 0 || deleted.exitStatus == 0) << "both refused";
    for (const char* input : inputs) {
      std::string err = scratch.read(std::string(input) + ".err");
      EXPECT_TRUE(err.empty() || err.find("is in use by another run") != std::string::npos) << err;
    }
    refused += added.exitStatus == 4 || deleted.exitStatus == 4;
    both += added.exitStatus == 0 && deleted.exitStatus == 0;
    const int expected = 3 + (added.exitStatus == 0) - (deleted.exitStatus == 0);
    const std::string names = dir.read("PELNAM");
    const std::string values = dir.read("PELDAT");
    EXPECT_EQ(names.size(), static_cast<size_t>(expected) * 100 + 25);
    EXPECT_EQ(values.size(), static_cast<size_t>(expected) * 402);
    EXPECT_EQ(names.find("ALPHA") == std::string::npos, deleted.exitStatus == 0);
    EXPECT_EQ(names.find("NEW") != std::string::npos, added.exitStatus == 0);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
  std::printf(
      "[ figures  ] %d rounds of two runs at once: %d with one refused, %d one after "
      "the other\n",
      Rounds, refused, both);
}

// Two runs in PID namespaces of their own, sharing the directory, as two
// containers on one volume: both are process 1, and the second is refused
// all the same (without a process number it cannot see).
TEST(OneWriter, RunsInTwoPidNamespacesSharingTheDirectory) {
  TempDir probe;
  BackgroundRun trial;
  trial.binary = "/bin/true";
  trial.directory = probe.path();
  trial.newPidNamespace = true;
  trial.errors = probe.pathOf("err");
  if (WaitForEnd(StartInBackground(trial)).exitStatus != 0)
    GTEST_SKIP() << "unshare -pf --mount-proc is not allowed here: " << probe.read("err");

  TempDir dir;
  PutBank(dir, {"ALPHA", "BETA"});
  HoldingRun first(dir.path(), {.ownPidNamespace = true});
  ASSERT_TRUE(first.started());
  TempDir scratch;
  scratch.write("input", "\n\nD\n1\nY\n\nE\n");
  BackgroundRun second;
  second.binary = PeltoriBinary();
  second.directory = dir.path();
  second.newPidNamespace = true;
  second.input = scratch.pathOf("input");
  second.output = scratch.pathOf("out");
  second.errors = scratch.pathOf("err");
  RunEnd refused = WaitForEnd(StartInBackground(second));
  EXPECT_EQ(refused.exitStatus, 4);
  EXPECT_EQ(scratch.read("out"), "");
  EXPECT_EQ(scratch.read("err"), Refusal(".", ""));
  EXPECT_EQ(first.finish(AddInput).exitStatus, 0) << first.errors();
  EXPECT_EQ(dir.read("PELNAM").size(), 3u * 100 + 25);  // ALPHA, BETA and NEW: nothing lost
  EXPECT_EQ(dir.read("PELDAT").size(), 3u * 402);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

// Where the lock file cannot be made (a directory this user may not write)
// the run goes on without it, saying at its start that the bank cannot be
// saved: it lists the bank; its save then fails as any save there must.
TEST(OneWriter, WithoutALockFileTheRunGoesOn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
  ProgramForUser peltori(PeltoriBinary());
  if (!peltori.whyNot().empty()) GTEST_SKIP() << peltori.whyNot();
  TempDir dir;
  PutBank(dir, {"ALPHA"});
  ::chmod(dir.path().c_str(), 0755);  // the directory: root's alone to write
  for (const char* file : {"PELNAM", "PELDAT"}) ::chmod(dir.pathOf(file).c_str(), 0666);
  BackgroundRun run;
  run.binary = peltori.path();
  run.directory = dir.path();
  run.user = peltori.user();
  FinishedRun done = RunToTheEnd(run, ExitInput);
  EXPECT_NE(done.out.find(" 1 ALPHA"), std::string::npos) << done.out;
  EXPECT_EQ(done.end.exitStatus, 4);
  EXPECT_EQ(done.err,
            "peltori: the data bank in . cannot be saved: you may not write the directory of "
            "PELNAM; changes cannot be kept\n"
            "\r\nCannot open or create the file, File=PELNAM, Unit=8\r\n in _MAIN\r\n");
  EXPECT_FALSE(dir.exists("PELNAM.lock"));
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));
}

// A file system without locks: said once on standard error, and the run
// goes on as it would with the lock.
TEST(OneWriter, WithoutLocksOnTheFileSystemTheRunSaysSoAndGoesOn) {
  TempDir dir;
  PutBank(dir, {"ALPHA"});
  RunResult run =
      RunPeltori(dir.path(), ExitInput, WithFaultInjector({"FAULT_FLOCK_ERRNO=ENOLCK"}));
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.err,
            "peltori: the file system of . offers no locks; another run could change the data "
            "bank at the same time\n");
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));
}

}  // namespace
}  // namespace peltori::testing
