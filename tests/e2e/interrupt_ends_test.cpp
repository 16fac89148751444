// How a signal during or after a save ends peltori and pelbank import, at
// each moment of the save: what the run says on standard error, its status,
// what it shows on standard output and the bytes of the files it leaves.
//
// Before the first rename the save is undone: peltori ends with status 1
// and says nothing, pelbank dies of the signal. From the first rename to
// the end of the process the save is completed: the run says so, writes no
// summary and ends with status 1; where the handler cannot complete it, the
// files stay as they are and the next start completes the save.
//
// The fault injector stalls the save at the chosen call; the signal is sent
// once the injector has counted that call, never after a guessed time.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/background_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

using namespace screens;

// A program that saves the bank in `dir`, its input in `scratch`.
struct Program {
  const char* name;
  std::vector<std::string> arguments;  // a path "@x" is the file x in the scratch directory
  std::string input;
  std::string table;          // the import's table, "in.csv" in the scratch directory
  bool diesBeforeTheRenames;  // of its signal, rather than ending with status 1
};

const Program Programs[] = {
    {"peltori", {}, "\n\nE\n", "", false},
    {"pelbank",
     {"import", "@in.csv"},
     "",
     "NAME,COMMENT,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,NEW ONE,0.5,1000,800\n",
     true},
};

BackgroundRun Saving(const Program& program, const TempDir& dir, const TempDir& scratch) {
  scratch.write("input", program.input);
  scratch.write("in.csv", program.table);
  BackgroundRun run;
  run.binary = program.name == std::string("peltori") ? PeltoriBinary() : PelbankBinary();
  for (const std::string& argument : program.arguments)
    run.arguments.push_back(argument[0] == '@' ? scratch.pathOf(argument.substr(1)) : argument);
  run.directory = dir.path();
  run.input = scratch.pathOf("input");
  run.output = scratch.pathOf("out");
  run.errors = scratch.pathOf("err");
  return run;
}

// What the program shows and saves when nothing stops it.
struct Reference {
  std::string out;
  std::string names;
  std::string values;
};

Reference Uninterrupted(const Program& program) {
  TempDir dir;
  TempDir scratch;
  PutLfBank(dir);
  RunEnd end = WaitForEnd(StartInBackground(Saving(program, dir, scratch)));
  EXPECT_EQ(end.exitStatus, 0) << scratch.read("err");
  EXPECT_EQ(scratch.read("err"), "");
  return {scratch.read("out"), dir.read("PELNAM"), dir.read("PELDAT")};
}

// What the signal leaves on disk.
enum class Left { OldBank, NewBank, ForTheNextStart };

// A moment of the save: the call the injector stalls, and the counted call
// whose line says that the stall is reached (`after` more lines past the
// n-th call of `kind`).
struct Moment {
  const char* where;
  std::vector<std::string> faults;
  const char* kind;
  int n;
  size_t after;
  Left left;
};

const std::string Stall = "600000";  // far longer than any test: the signal ends it

const Moment Moments[] = {
    {"before the renames, at the second name of the old PELNAM",
     {"FAULT_CALL=link", "FAULT_AT=1", "FAULT_DELAY_MS=" + Stall},
     "link",
     1,
     0,
     Left::OldBank},
    {"at the first rename, before it is made",
     {"FAULT_CALL=rename", "FAULT_AT=1", "FAULT_DELAY_MS=" + Stall},
     "rename",
     1,
     0,
     Left::OldBank},
    {"right after the first rename, at the directory's flush",
     {"FAULT_CALL=rename", "FAULT_AT=1", "FAULT_NEXT_DELAY_MS=" + Stall, "FAULT_DIR=1"},
     "rename",
     1,
     1,
     Left::NewBank},
    {"between the renames, at the second",
     {"FAULT_CALL=rename", "FAULT_AT=2", "FAULT_DELAY_MS=" + Stall},
     "rename",
     2,
     0,
     Left::NewBank},
    {"after the renames, at the removal of the second name",
     {"FAULT_CALL=unlink", "FAULT_AT=1", "FAULT_DELAY_MS=" + Stall},
     "unlink",
     1,
     0,
     Left::NewBank},
    {"after the save, at the directory's last flush",
     {"FAULT_CALL=unlink", "FAULT_AT=1", "FAULT_NEXT_DELAY_MS=" + Stall, "FAULT_DIR=1"},
     "unlink",
     1,
     1,
     Left::NewBank},
    {"between the renames, the handler's rename of PELDAT failing",
     {"FAULT_CALL=rename", "FAULT_AT=2", "FAULT_DELAY_MS=" + Stall, "FAULT_NEXT_ERRNO=EIO"},
     "rename",
     2,
     0,
     Left::ForTheNextStart},
    // The save's own rename of PELDAT fails (and so does every later one):
    // the signal comes at its way back, or once that has failed too and
    // the run goes to its end. Either way it ends as the signal says, with
    // no failure report.
    {"between the renames, the save's rename of PELDAT failing, at its way back",
     {"FAULT_CALL=rename", "FAULT_AT=2", "FAULT_EVERY=1", "FAULT_ERRNO=EIO",
      "FAULT_AFTER_CALL=rename", "FAULT_AFTER_AT=2", "FAULT_AFTER_DELAY_MS=" + Stall},
     "rename",
     3,
     0,
     Left::ForTheNextStart},
    {"after the save's rename of PELDAT and its way back failed, before the run's end",
     {"FAULT_CALL=rename", "FAULT_AT=2", "FAULT_EVERY=1", "FAULT_ERRNO=EIO",
      "FAULT_AFTER_CALL=rename", "FAULT_AFTER_AT=3", "FAULT_AFTER_DELAY_MS=" + Stall},
     "rename",
     3,
     1,
     Left::ForTheNextStart},
};

const int Signals[] = {SIGINT, SIGTERM, SIGHUP};

std::string InterruptedLine(const Program& program, Left left) {
  if (left == Left::NewBank)
    return std::string(program.name) + ": interrupted; the data bank was saved\n";
  if (left == Left::ForTheNextStart)
    return std::string(program.name) +
           ": interrupted; the save will be completed at the next start\n";
  return "";
}

// The one file of the directory whose name begins with `prefix` and ends
// with `suffix`, or "" when there is not exactly one.
std::string OneNamed(const TempDir& dir, const std::string& prefix, const std::string& suffix) {
  std::string found;
  int count = 0;
  for (const std::string& name : dir.names()) {
    if (name.size() >= prefix.size() + suffix.size() &&
        name.compare(0, prefix.size(), prefix) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found = name;
      ++count;
    }
  }
  return count == 1 ? found : "";
}

// The next start, an import that changes nothing: it puts the interrupted
// save right, under the lock, and writes nothing of its own.
void ExpectTheNextStartCompletes(const TempDir& dir, const Reference& saved) {
  TempDir scratch;
  scratch.write("same.csv", "NAME\nALPHA\n");
  RunResult next = RunPelbank({"import", scratch.pathOf("same.csv"), dir.path()}, dir.path());
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_EQ(next.err, "pelbank: " + dir.path() + ": an interrupted save was completed\n");
  EXPECT_EQ(dir.read("PELNAM"), saved.names);
  EXPECT_EQ(dir.read("PELDAT"), saved.values);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

TEST(InterruptedSave, EndsAsTheMomentOfTheSaveTells) {
  for (const Program& program : Programs) {
    const Reference saved = Uninterrupted(program);
    ASSERT_NE(saved.names, LfNameFile);
    ASSERT_NE(saved.values, LfValueFile);
    for (const Moment& moment : Moments) {
      for (int signal : Signals) {
        SCOPED_TRACE(std::string(program.name) + ", " + strsignal(signal) + " " + moment.where);
        TempDir dir;
        TempDir scratch;
        PutLfBank(dir);
        BackgroundRun run = Saving(program, dir, scratch);
        const std::string countFile = scratch.pathOf("calls");
        std::vector<std::string> faults = moment.faults;
        faults.push_back("FAULT_COUNT_FILE=" + countFile);
        run.environment = WithFaultInjector(faults);
        const pid_t pid = StartInBackground(run);
        KillUnlessEnded cleanup(pid);
        const size_t line = WaitForCall(countFile, moment.kind, moment.n);
        ASSERT_GT(line, 0u) << "the save never reached the call";
        ASSERT_TRUE(WaitForCalls(countFile, line + moment.after)) << "the save stopped short";
        kill(pid, signal);
        RunEnd end = WaitForEnd(pid);

        const bool dies = moment.left == Left::OldBank && program.diesBeforeTheRenames;
        EXPECT_EQ(end.signal, dies ? signal : 0);
        EXPECT_EQ(end.exitStatus, dies ? -1 : 1);
        EXPECT_EQ(scratch.read("err"), InterruptedLine(program, moment.left));
        // peltori has shown its whole screen before the save; pelbank's
        // summary comes after it and is never written.
        EXPECT_EQ(scratch.read("out"), program.name == std::string("peltori") ? saved.out : "");
        switch (moment.left) {
          case Left::OldBank:
            EXPECT_EQ(dir.read("PELNAM"), LfNameFile);
            EXPECT_EQ(dir.read("PELDAT"), LfValueFile);
            EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
            break;
          case Left::NewBank:
            EXPECT_EQ(dir.read("PELNAM"), saved.names);
            EXPECT_EQ(dir.read("PELDAT"), saved.values);
            EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
            break;
          case Left::ForTheNextStart: {
            // New names beside the old values, the new values in their
            // temporary: the state a save killed between its renames leaves.
            EXPECT_EQ(dir.read("PELNAM"), saved.names);
            EXPECT_EQ(dir.read("PELDAT"), LfValueFile);
            const std::string temporary = OneNamed(dir, "PELDAT.", ".tmp");
            ASSERT_NE(temporary, "") << ::testing::PrintToString(dir.names());
            EXPECT_EQ(dir.read(temporary), saved.values);
            ExpectTheNextStartCompletes(dir, saved);
            break;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace peltori::testing
