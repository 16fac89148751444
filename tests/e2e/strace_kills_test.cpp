// A kill at every system call of the save, each one followed by a new
// start: whatever the moment, the start after it finds the old bank or the
// new one, whole, with nothing beside it. The fault injector's kill test
// stops at the calls it counts; here strace (its syscall injection) stops
// at every system call the program makes from its read of standard input
// on (the whole input comes in one read, before the first pause), whatever
// its kind: the look for an interrupted save, the load, the screen, and in
// the save the checks of the old files, the random name, the changes of
// owner and mode, the writes, flushes, links, renames and removals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/run_program.h"
#include "support/strace.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

using namespace screens;

const char* const Strace = StraceBinary;
const char* const ExitInput = "\n\nE\n";
const char* const NoExitInput = "\n\n";

// A system call of the reference run: its name and which call of that
// name it is, counted from the start of the process.
struct Syscall {
  std::string name;
  int ordinal = 0;
};

// The calls after the last read of standard input, up to the end.
std::vector<Syscall> SaveCalls(const std::string& log) {
  std::ifstream in(log);
  std::vector<Syscall> all;
  std::map<std::string, int> seen;
  size_t afterE = 0;
  for (std::string line; std::getline(in, line);) {
    size_t paren = line.find('(');
    if (line.empty() || paren == std::string::npos || line[0] == '+' || line[0] == '-') continue;
    std::string name = line.substr(0, paren);
    if (name.find(' ') != std::string::npos) continue;
    all.push_back({name, ++seen[name]});
    if (name == "read" && line.compare(paren, 3, "(0,") == 0) afterE = all.size();
  }
  std::vector<Syscall> calls(all.begin() + static_cast<std::ptrdiff_t>(afterE), all.end());
  if (!calls.empty() && calls.back().name == "exit_group") calls.pop_back();
  return calls;
}

TEST(KilledAtEverySystemCall, TheNextStartHasOneWholeBankAndNothingBesideIt) {
  if (::access(Strace, X_OK) != 0) GTEST_SKIP() << "no strace here";
  const std::string oldNames = WithLineEnds(NameFile(MaterialNames(8)), "\n");
  const std::string oldValues = WithLineEnds(ValueFile(8), "\n");
  const std::string newNames = NameFile(MaterialNames(8));
  const std::string newValues = ValueFile(8);

  TempDir scratch;
  TempDir reference;
  reference.write("PELNAM", oldNames);
  reference.write("PELDAT", oldValues);
  const std::string log = scratch.pathOf("log");
  RunResult traced = RunProgram({Strace, "-o", log, PeltoriBinary()}, reference.path(), ExitInput,
                                TraceableEnvironment());
  if (traced.exitStatus != 0)
    GTEST_SKIP() << "strace cannot trace the program here: " << traced.err;
  ASSERT_EQ(reference.read("PELNAM"), newNames);
  const std::vector<Syscall> calls = SaveCalls(log);
  ASSERT_GT(calls.size(), 20u) << "the save's calls were not found in the trace";

  int points = 0, oldBank = 0, newBank = 0;
  std::map<std::string, int> kinds;
  for (const Syscall& call : calls) {
    SCOPED_TRACE("killed at " + call.name + " #" + std::to_string(call.ordinal));
    TempDir dir;
    dir.write("PELNAM", oldNames);
    dir.write("PELDAT", oldValues);
    const std::string inject =
        "inject=" + call.name + ":signal=KILL:when=" + std::to_string(call.ordinal);
    RunResult killed = RunProgram(
        {Strace, "-o", "/dev/null", "-e", "trace=" + call.name, "-e", inject, PeltoriBinary()},
        dir.path(), ExitInput, TraceableEnvironment());
    EXPECT_NE(killed.exitStatus, 0) << "the run was not killed";
    ++points;
    ++kinds[call.name];

    RunResult next = RunPeltori(dir.path(), NoExitInput);
    EXPECT_EQ(next.exitStatus, 4) << next.err;  // the end of input at the menu
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
    const std::string names = dir.read("PELNAM"), values = dir.read("PELDAT");
    const bool isOld = names == oldNames && values == oldValues;
    const bool isNew = names == newNames && values == newValues;
    EXPECT_TRUE(isOld || isNew) << "neither the old bank nor the new one";
    oldBank += isOld;
    newBank += isNew;
  }
  std::string byKind;
  for (const auto& [name, n] : kinds) byKind += " " + name + " " + std::to_string(n);
  std::printf(
      "[ figures  ] killed at %d system calls from the input's read on (%s): the next start had %d "
      "times the old bank, %d times the new one\n",
      points, byKind.substr(1).c_str(), oldBank, newBank);
}

}  // namespace
}  // namespace peltori::testing
