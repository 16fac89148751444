// Power cuts during a save. One save is recorded under strace (every call
// that changes a file or makes it durable, in the order the kernel took
// them); from the record every state the disk may hold after a cut at any
// moment is generated under three models of what reaches the disk
// (support/crash_states.h); each state is laid out in a fresh directory and
// peltori started on it. The start must show exactly the old bank or the new
// one, with its files byte for byte, and leave nothing beside them but the
// lock file. A start that puts something right is recorded too, and a second
// cut during it judged the same way. The saves: a delete (the files change
// size) and a sort (they keep it); each with the bank in one directory, and
// with PELNAM or PELDAT a symbolic link into another directory, where the
// models differ. Each state is started again in a copy of the directories,
// as a copy or a restore after the cut leaves them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/crash_states.h"
#include "support/file_call_trace.h"
#include "support/run_program.h"
#include "support/strace.h"
#include "support/temp_dir.h"
#include "support/typed.h"

namespace peltori::testing {
namespace {

using namespace screens;
namespace fs = std::filesystem;

enum class Save { Delete, Sort };
// The bank's files in one directory, or one of them a symbolic link into
// another directory.
enum class Layout { OneDirectory, NameLinked, ValueLinked };

// The states of one case are started this many at a time: one, since every
// state is laid out in the save's own directories.
constexpr unsigned Workers = 1;

const std::vector<std::string> OldNames = {"DELTA", "ALPHA", "CHARLIE", "BRAVO"};

std::vector<std::string> NewNames(Save save) {
  if (save == Save::Delete) return {"ALPHA", "CHARLIE", "BRAVO"};
  return {"ALPHA", "BRAVO", "CHARLIE", "DELTA"};
}

std::string Input(Save save) {
  return save == Save::Delete ? Typed({"", "", "D", "1", "Y", "", "E"})
                              : Typed({"", "", "S", "", "E"});
}

// The directories of a bank: where peltori runs, and the other one that a
// link may point into; both real paths.
struct Layouts {
  std::string bank, other;
  std::vector<std::string> both() const { return {bank, other}; }
};

Layouts MakeDirectories(const TempDir& root) {
  char real[PATH_MAX];
  std::string base = ::realpath(root.path().c_str(), real) != nullptr ? real : root.path();
  Layouts l{base + "/bank", base + "/other"};
  fs::create_directory(l.bank);
  fs::create_directory(l.other);
  return l;
}

bool ReadIfThere(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// What the directories hold now, hard links as one file.
Tree TreeOf(const std::vector<std::string>& directories) {
  Tree tree;
  std::map<std::pair<dev_t, ino_t>, int> inodes;
  for (const std::string& d : directories) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      std::string path = d + "/" + name;
      struct stat st {};
      ::lstat(path.c_str(), &st);
      TreeName t{d, name, -1, {}};
      if (S_ISLNK(st.st_mode)) {
        t.linkTarget = fs::read_symlink(path).string();
      } else {
        auto [it, fresh] =
            inodes.emplace(std::make_pair(st.st_dev, st.st_ino), static_cast<int>(inodes.size()));
        t.inode = it->second;
        if (fresh) ReadIfThere(path, tree.contents[t.inode]);
      }
      tree.names.push_back(t);
    }
  }
  return tree;
}

// Lays out `tree` (named in `from`'s directories) in `to`'s.
bool Materialise(const Tree& tree, const Layouts& from, const Layouts& to) {
  std::map<int, std::string> made;
  for (const TreeName& n : tree.names) {
    std::string dir = n.directory == from.bank ? to.bank : to.other;
    std::string path = dir + "/" + n.name;
    if (n.inode < 0) {
      if (::symlink(n.linkTarget.c_str(), path.c_str()) != 0) return false;
    } else if (made.count(n.inode)) {
      if (::link(made[n.inode].c_str(), path.c_str()) != 0) return false;
    } else {
      std::ofstream out(path, std::ios::binary);
      const std::string& bytes = tree.contents.at(n.inode);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      if (!out) return false;
      made[n.inode] = path;
    }
  }
  return true;
}

// The bank before the save, laid out in `at`.
void WriteOldBank(const Layouts& at, Layout layout) {
  const std::string names = NameFile(OldNames), values = ValueFile(4);
  auto put = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  auto place = [&](const std::string& file, const std::string& bytes, bool linked) {
    if (!linked) return put(at.bank + "/" + file, bytes);
    put(at.other + "/" + file, bytes);
    fs::create_symlink("../other/" + file, at.bank + "/" + file);
  };
  place("PELNAM", names, layout == Layout::NameLinked);
  place("PELDAT", values, layout == Layout::ValueLinked);
}

// peltori in the bank's directory under strace, every call it makes logged
// to `log` with descriptors shown as paths and strings in full.
RunResult RunTraced(const Layouts& at, std::string_view input, const std::string& log) {
  return RunProgram({StraceBinary, "-f", "-y", "-xx", "-s", "1000000", "-o", log, PeltoriBinary()},
                    at.bank, input, TraceableEnvironment());
}

// The file calls of a traced run on `at`'s directories.
FileCallTrace CallsOf(const std::string& log, const Layouts& at) {
  std::string text;
  ReadIfThere(log, text);
  return ReadFileCalls(text, at.both(), at.bank);
}

struct Recording {
  Layouts at;
  Tree before;
  std::vector<FileCall> calls;
  std::string newNames, newValues;
};

// Records the save; an empty `skip` when it was recorded.
Recording RecordSave(const TempDir& root, const TempDir& scratch, Save save, Layout layout,
                     std::string& skip) {
  Recording r;
  r.at = MakeDirectories(root);
  WriteOldBank(r.at, layout);
  r.before = TreeOf(r.at.both());
  const std::string log = scratch.pathOf("trace");
  RunResult traced = RunTraced(r.at, Input(save), log);
  if (traced.exitStatus != 0) {
    // strace says why it could not trace (ptrace forbidden); any other end
    // is the program's.
    if (traced.err.find("strace: ") != std::string::npos)
      skip = "strace cannot trace the program here: " + traced.err;
    else
      ADD_FAILURE() << "the recorded save ended with status " << traced.exitStatus << ": "
                    << traced.err;
    return r;
  }
  ReadIfThere(r.at.bank + "/PELNAM", r.newNames);
  ReadIfThere(r.at.bank + "/PELDAT", r.newValues);
  FileCallTrace trace = CallsOf(log, r.at);
  for (const std::string& u : trace.unmodelled) ADD_FAILURE() << "a call the model lacks: " << u;
  r.calls = std::move(trace.calls);
  return r;
}

enum class Start { Old, New, Mixed, Failed };

struct Outcome {
  Start start = Start::Failed;
  std::vector<std::string> leftBeside;  // names beside the bank's files and the lock
  std::string said;                     // what the files hold after it, and standard error
};

// What a start on the directories `at` left, after `run`.
Outcome Judge(const Recording& r, const Layouts& at, const RunResult& run, Save save) {
  Outcome o;
  std::string names, values;
  const bool namesThere = ReadIfThere(at.bank + "/PELNAM", names);
  const bool valuesThere = ReadIfThere(at.bank + "/PELDAT", values);
  const bool listed =
      run.out.find(ListHeader) != std::string::npos || run.out.find(BankEmpty) != std::string::npos;
  // The bank of `list`: its files byte for byte, and its list on the screen.
  auto is = [&](const std::vector<std::string>& list, const std::string& n, const std::string& v) {
    return namesThere && valuesThere && names == n && values == v &&
           run.out.find(ListHeader + ListEntries(list) + Pause) != std::string::npos;
  };
  if (is(OldNames, NameFile(OldNames), ValueFile(4)))
    o.start = Start::Old;
  else if (is(NewNames(save), r.newNames, r.newValues))
    o.start = Start::New;
  else
    o.start = listed ? Start::Mixed : Start::Failed;
  auto which = [](bool there, const std::string& bytes, const std::string& old,
                  const std::string& fresh) {
    if (!there) return std::string("missing");
    if (bytes == old) return std::string("the old bank's");
    if (bytes == fresh) return std::string("the new bank's");
    return std::to_string(bytes.size()) + " bytes of neither";
  };
  o.said = "after the start PELNAM is " + which(namesThere, names, NameFile(OldNames), r.newNames) +
           ", PELDAT " + which(valuesThere, values, ValueFile(4), r.newValues) +
           "; standard error:\n" + run.err;
  // Beside the bank: only what was there before the save, and the lock.
  std::set<std::string> allowed = {"bank/PELNAM.lock", "other/PELNAM.lock"};
  for (const TreeName& n : r.before.names)
    allowed.insert(std::string(n.directory == r.at.bank ? "bank/" : "other/") + n.name);
  for (const auto& [dir, label] : {std::pair{at.bank, "bank/"}, std::pair{at.other, "other/"}})
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string name = label + e.path().filename().string();
      if (!allowed.count(name)) o.leftBeside.push_back(name);
    }
  return o;
}

// Each name of a tree but the lock file, with its bytes or link target:
// two trees alike but for the lock hold the same bank.
std::map<std::string, std::string> BesidesTheLock(const Tree& tree) {
  std::map<std::string, std::string> files;
  for (const TreeName& n : tree.names)
    if (n.name != "PELNAM.lock")
      files[n.directory + "/" + n.name] =
          n.inode < 0 ? "-> " + n.linkTarget : tree.contents.at(n.inode);
  return files;
}

// A start on one crash state, and the starts on each state that a second
// cut, during that start, may leave when it put something right.
struct StateOutcome {
  Outcome start;
  Outcome inACopy;  // the same state laid out in a copy of the directories
  std::vector<std::pair<std::string, Outcome>> cutDuringTheStart;  // how, outcome
  std::string error;  // the start could not be replayed
};

// Empties the directories `at`, keeping the directories themselves.
void Clear(const Layouts& at) {
  for (const std::string& dir : at.both())
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}

// A crash state is a state of the very directories the save ran in: it is
// laid out in them, one state at a time, and again in a copy of them (other
// directories of the same layout, as cp -a or a restore leaves them).
StateOutcome StartOn(const Recording& r, const CrashState& state, Save save, CrashModel model) {
  StateOutcome o;
  TempDir scratch;
  const Layouts& at = r.at;
  Clear(at);
  if (!Materialise(state.tree, r.at, at)) {
    o.error = "the state could not be laid out";
    return o;
  }
  {
    TempDir copyRoot;
    const Layouts copy = MakeDirectories(copyRoot);
    if (!Materialise(state.tree, r.at, copy)) {
      o.error = "the state could not be laid out in a copy";
      return o;
    }
    o.inACopy = Judge(r, copy, RunPeltori(copy.bank, "\n"), save);
  }
  const Tree laidOut = TreeOf(at.both());
  const std::string log = scratch.pathOf("trace");
  o.start = Judge(r, at, RunTraced(at, "\n", log), save);
  FileCallTrace trace = CallsOf(log, at);
  for (const std::string& u : trace.unmodelled) o.error += "a call the model lacks: " + u + "\n";
  // A start that changed nothing but the lock has nothing a cut could break.
  if (!o.error.empty() || BesidesTheLock(TreeOf(at.both())) == BesidesTheLock(laidOut)) return o;
  CrashStates cuts = GenerateCrashStates(laidOut, at.both(), trace.calls, model);
  o.error = cuts.error;
  // The first state is the one before the start: judged above.
  for (size_t j = 1; j < cuts.states.size(); ++j) {
    Clear(at);
    if (!Materialise(cuts.states[j].tree, at, at)) {
      o.error = "a state could not be laid out";
      return o;
    }
    o.cutDuringTheStart.emplace_back(cuts.states[j].how,
                                     Judge(r, at, RunPeltori(at.bank, "\n"), save));
  }
  return o;
}

// The outcomes of many starts, counted.
struct Tally {
  int starts[4] = {0, 0, 0, 0};  // by Start
  int leaving = 0;
  int faults = 0;

  void add(const std::string& how, const Outcome& o) {
    ++starts[static_cast<int>(o.start)];
    leaving += !o.leftBeside.empty();
    if (o.start != Start::Mixed && o.start != Start::Failed && o.leftBeside.empty()) return;
    if (++faults > 5) return;  // the first few tell enough
    std::string left;
    for (const std::string& n : o.leftBeside) left += " " + n;
    const char* as[] = {"the old bank", "the new bank", "a mixed bank", "a failed start"};
    ADD_FAILURE() << how << ":\n  starts as " << as[static_cast<int>(o.start)]
                  << (left.empty() ? "" : ", leaves" + left) << "\n  " << o.said;
  }
  std::string figures() const {
    return std::to_string(starts[0]) + " start as the old bank, " + std::to_string(starts[1]) +
           " as the new one, " + std::to_string(starts[2]) + " mixed, " +
           std::to_string(starts[3]) + " failed; " + std::to_string(leaving) +
           " leave files beside the bank";
  }
};

struct PowerCutCase {
  CrashModel model;
  Save save;
  Layout layout;
};

std::string CaseName(const PowerCutCase& c) {
  std::string name = c.model == CrashModel::Ordered        ? "Ordered"
                     : c.model == CrashModel::PerDirectory ? "PerDirectory"
                                                           : "WeakestPosix";
  name += c.save == Save::Delete ? "Delete" : "Sort";
  name += c.layout == Layout::NameLinked    ? "NameLinked"
          : c.layout == Layout::ValueLinked ? "ValueLinked"
                                            : "OneDirectory";
  return name;
}

void PrintTo(const PowerCutCase& c, std::ostream* os) { *os << CaseName(c); }

class PowerCut : public ::testing::TestWithParam<PowerCutCase> {};

TEST_P(PowerCut, EveryStateStartsAsTheOldOrTheNewBankWithNothingBeside) {
  const PowerCutCase& c = GetParam();
  if (::access(StraceBinary, X_OK) != 0) GTEST_SKIP() << "no strace here";
  TempDir root, scratch;
  std::string skip;
  Recording r = RecordSave(root, scratch, c.save, c.layout, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  if (::testing::Test::HasFailure()) return;
  ASSERT_EQ(r.newNames, NameFile(NewNames(c.save))) << "the recorded save went wrong";
  ASSERT_FALSE(r.calls.empty()) << "no file calls in the trace";

  CrashStates states = GenerateCrashStates(r.before, r.at.both(), r.calls, c.model);
  ASSERT_EQ(states.error, "");

  std::vector<StateOutcome> outcomes(states.states.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < Workers; ++w)
    workers.emplace_back([&] {
      for (size_t i; (i = next++) < states.states.size();)
        outcomes[i] = StartOn(r, states.states[i], c.save, c.model);
    });
  for (std::thread& t : workers) t.join();

  Tally first, second, copied;
  int healing = 0;
  for (size_t i = 0; i < outcomes.size(); ++i) {
    const StateOutcome& o = outcomes[i];
    EXPECT_EQ(o.error, "") << states.states[i].how;
    first.add(states.states[i].how, o.start);
    copied.add(states.states[i].how + "\n  laid out in a copy of the directories", o.inACopy);
    healing += !o.cutDuringTheStart.empty();
    for (const auto& [how, outcome] : o.cutDuringTheStart)
      second.add(states.states[i].how + "\n  then, during the start on it, " + how, outcome);
  }
  std::printf(
      "[ figures  ] %s, %s, %s: %d moments, %lld states generated, %zu different: %s. "
      "%d starts put something right; a cut during them leaves %zu states more: %s. "
      "In a copy of the directories: %s\n",
      ModelName(c.model), c.save == Save::Delete ? "delete" : "sort",
      c.layout == Layout::NameLinked    ? "PELNAM a link into another directory"
      : c.layout == Layout::ValueLinked ? "PELDAT a link into another directory"
                                        : "one directory",
      states.crashPoints, states.generated, states.states.size(), first.figures().c_str(), healing,
      [&] {
        size_t n = 0;
        for (const StateOutcome& o : outcomes) n += o.cutDuringTheStart.size();
        return n;
      }(),
      second.figures().c_str(), copied.figures().c_str());
  EXPECT_GT(first.starts[0], 0) << "no state starts as the old bank";
  EXPECT_GT(first.starts[1], 0) << "no state starts as the new bank";
  EXPECT_EQ(first.faults + second.faults + copied.faults, 0);
}

// Every model, save and layout.
std::vector<PowerCutCase> Cases() {
  std::vector<PowerCutCase> cases;
  for (CrashModel m : {CrashModel::Ordered, CrashModel::PerDirectory, CrashModel::WeakestPosix})
    for (Save s : {Save::Delete, Save::Sort})
      for (Layout l : {Layout::OneDirectory, Layout::NameLinked, Layout::ValueLinked})
        cases.push_back({m, s, l});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Saves, PowerCut, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
}  // namespace peltori::testing
