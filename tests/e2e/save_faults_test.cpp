// The save at Exit under failing and dying system calls: the real program
// with the fault injector preloaded fails, or is killed at, every call that
// touches the bank files in turn. Whatever happens, the files on disk hold
// one whole bank: the old one, or the new one.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/background_run.h"
#include "support/failure_reports.h"
#include "support/fault_injector.h"
#include "support/run_program.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

const char* const ExitInput = "\n\nE\n";  // pause after the banner, after the list, then E
const char* const NoExitInput = "\n\n";   // the input ends at the menu: no save

// The bank before Exit: 50 materials, in files that the save does not write
// back as they are (LF line ends, no terminator, values in fixed-point form),
// so that the old and the new bank differ in every byte range.
std::string OldNames() {
  std::string file;
  for (int i = 1; i <= 50; ++i)
    file += Padded("MATERIAL " + std::to_string(i), 23) +
            Padded("old comment " + std::to_string(i), 75) + "\n";
  return file;
}

std::string OldValues() {
  std::string file;
  for (int i = 1; i <= 50; ++i) {
    for (int j = 1; j <= 40; ++j) {
      char field[16];
      std::snprintf(field, sizeof field, "%10.4f", i + j / 8.0);
      file += field;
    }
    file += "\n";
  }
  return file;
}

struct Bank {
  std::string names;
  std::string values;
  bool operator==(const Bank&) const = default;
};

Bank OnDisk(const TempDir& dir) { return {dir.read("PELNAM"), dir.read("PELDAT")}; }

using Call = CountedCall;

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The bank file a call was made on, as the failure report names it.
std::string BankFileOf(const Call& call) {
  return call.path.find("PELDAT") != std::string::npos ? "PELDAT" : "PELNAM";
}

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // One Exit without faults: the calls it makes and the bank it leaves.
    TempDir counts;
    TempDir dir;
    freshOldBank(dir);
    std::string countFile = counts.pathOf("load-only");
    RunResult run =
        RunPeltori(dir.path(), NoExitInput, injector({"FAULT_COUNT_FILE=" + countFile}));
    ASSERT_EQ(run.exitStatus, 4) << run.err;  // the end of input at the menu
    loadCalls = static_cast<int>(CountedCalls(countFile).size());

    countFile = counts.pathOf("exit");
    reference = RunPeltori(dir.path(), ExitInput, injector({"FAULT_COUNT_FILE=" + countFile}));
    ASSERT_EQ(reference.exitStatus, 0) << reference.err;
    ASSERT_EQ(reference.err, "");
    calls = CountedCalls(countFile);
    newBank = OnDisk(dir);
    ASSERT_NE(newBank.names, oldBank.names);
    ASSERT_NE(newBank.values, oldBank.values);
    ASSERT_EQ(newBank.names.size(), 50u * 100 + 25);
    ASSERT_EQ(newBank.values.size(), 50u * 402);

    // The two renames that put the new bank in place.
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].kind != "rename") continue;
      if (EndsWith(calls[i].path, "/PELNAM")) firstRename = static_cast<int>(i);
      if (EndsWith(calls[i].path, "/PELDAT")) secondRename = static_cast<int>(i);
    }
    ASSERT_GT(firstRename, loadCalls);
    ASSERT_GT(secondRename, firstRename);
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].kind == "unlink" && EndsWith(calls[i].path, ".save"))
        recordRemoval = static_cast<int>(i);
    ASSERT_GT(recordRemoval, secondRename);
    ASSERT_TRUE(EndsWith(calls[static_cast<size_t>(indexOf("write", 1))].path, ".save"));
    for (size_t i = 0; i < calls.size() && firstTemporary < 0; ++i)
      if (calls[i].kind == "open" && EndsWith(calls[i].path, ".tmp"))
        firstTemporary = static_cast<int>(i);
    ASSERT_GT(firstTemporary, loadCalls - 1);
  }

  // Whether call `at` closes a file the save opened for reading alone: the
  // old bank files after the load, and each temporary the second time it
  // is closed (once written, it is read back for the record).
  bool ClosesAReadOnlyFile(int at) const {
    const Call& call = calls[static_cast<size_t>(at)];
    if (call.kind != "close") return false;
    if (at > loadCalls && (EndsWith(call.path, "/PELNAM") || EndsWith(call.path, "/PELDAT")))
      return true;
    for (int i = 0; i < at; ++i)
      if (calls[static_cast<size_t>(i)].kind == "close" &&
          calls[static_cast<size_t>(i)].path == call.path)
        return EndsWith(call.path, ".tmp");
    return false;
  }

  // A call on the directory itself (its flush), not on a file of the bank.
  static bool OnDirectory(const Call& call) {
    return call.path.find("PELNAM") == std::string::npos &&
           call.path.find("PELDAT") == std::string::npos;
  }

  void freshOldBank(const TempDir& dir) {
    dir.write("PELNAM", oldBank.names);
    dir.write("PELDAT", oldBank.values);
  }

  std::vector<std::string> injector(std::vector<std::string> settings) const {
    settings.push_back("FAULT_DIR=1");  // the flush of the directory counts too
    return WithFaultInjector(std::move(settings));
  }

  // Index in `calls` of the n-th call of a kind.
  int indexOf(const std::string& kind, int n) const {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].kind == kind && calls[i].ofKind == n) return static_cast<int>(i);
    return -1;
  }

  int callsOfKind(const std::string& kind, bool saveOnly) const {
    int count = 0;
    for (size_t i = saveOnly ? static_cast<size_t>(loadCalls) : 0; i < calls.size(); ++i)
      count += calls[i].kind == kind;
    return count;
  }

  const Bank oldBank{OldNames(), OldValues()};
  Bank newBank;
  RunResult reference;
  std::vector<Call> calls;  // every counted call of one run with Exit
  int loadCalls = 0;        // the first of them, made by the load at start
  int firstRename = -1;
  int secondRename = -1;
  int firstTemporary = -1;  // the open that creates the save's first temporary
  int recordRemoval = -1;   // the unlink of the save's record
};

const char* const Kinds[] = {"open", "write", "fsync", "close", "rename", "unlink", "link"};

TEST_F(SaveFaults, EveryFailingCallLeavesOneWholeBank) {
  std::map<std::string, int> inSave;
  for (const char* kind : Kinds) inSave[kind] = callsOfKind(kind, true);
  std::printf("[ figures  ] calls of one Exit save (load at start: %d more):", loadCalls);
  for (const auto& [kind, n] : inSave) std::printf(" %s %d", kind.c_str(), n);
  std::printf("\n");

  int injected = 0, oldKept = 0, newInPlace = 0;
  for (const char* kind : Kinds) {
    const int count = callsOfKind(kind, false);
    for (const char* error : {"ENOSPC", "EIO", "EACCES"}) {
      for (int n = 1; n <= count; ++n) {
        const int at = indexOf(kind, n);
        const Call& call = calls[static_cast<size_t>(at)];
        SCOPED_TRACE(std::string(kind) + " " + std::to_string(n) + " (" + call.path +
                     ") fails with " + error);
        TempDir dir;
        freshOldBank(dir);
        RunResult run =
            RunPeltori(dir.path(), ExitInput,
                       injector({std::string("FAULT_CALL=") + kind, "FAULT_AT=" + std::to_string(n),
                                 std::string("FAULT_ERRNO=") + error}));
        ++injected;
        const Bank after = OnDisk(dir);
        if (OnDirectory(call) && call.kind == "open" && error == std::string("EACCES")) {
          // A directory that cannot be opened for reading is held for
          // naming its files alone and cannot be listed: the start says
          // that the bank cannot be saved, and Exit begins no save.
          ++oldKept;
          EXPECT_EQ(run.exitStatus, 4);
          EXPECT_TRUE(after == oldBank) << "the old bank was changed";
          EXPECT_EQ(run.err,
                    "peltori: the data bank in . cannot be saved: its directory cannot be "
                    "listed, so a save could not be put right after a crash; changes cannot be "
                    "kept\n\r\nCannot open or create the file, File=PELNAM, Unit=8\r\n in "
                    "_MAIN\r\n");
          EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
        } else if (OnDirectory(call) && call.kind == "open") {
          // The bank's directory is opened once, at start, before the load:
          // one that cannot be opened is the load's failure, reported where
          // the load reports it, and the old bank stays.
          ++oldKept;
          EXPECT_EQ(run.exitStatus, 4);
          EXPECT_TRUE(after == oldBank) << "the old bank was changed";
          EXPECT_EQ(run.err,
                    "\r\nCannot open or create the file, File=PELNAM, Unit=8\r\n in _MAIN\r\n");
          EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
        } else if (OnDirectory(call)) {
          // A directory that cannot be flushed fails no save: the new bank
          // is in place, and one warning follows (none when only the close
          // of the directory fails).
          ++newInPlace;
          EXPECT_TRUE(after == newBank) << "the new bank is not whole";
          EXPECT_EQ(run.exitStatus, 0);
          EXPECT_EQ(run.err, call.kind == "close"
                                 ? ""
                                 : "peltori: the data bank was saved, but its directory could "
                                   "not be flushed to disk\n");
          EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
        } else if (ClosesAReadOnlyFile(at)) {
          // The save reads the old files and its temporaries for its
          // record: a failed close of a file opened for reading loses
          // nothing.
          ++newInPlace;
          EXPECT_TRUE(after == newBank) << "the new bank is not whole";
          EXPECT_EQ(run.exitStatus, 0);
          EXPECT_EQ(run.err, "");
          EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
        } else if (at <= secondRename && call.kind != "unlink") {
          // Before the new bank is whole in place: the old files stay byte
          // for byte, nothing is left beside them, and the report names the
          // file of the failing call. The second rename included: the old
          // name file is put back.
          ++oldKept;
          EXPECT_EQ(run.exitStatus, 4);
          EXPECT_TRUE(after == oldBank) << "the old bank was changed";
          EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
          EXPECT_NE(run.err.find("File=" + BankFileOf(call) + ", Unit=8"), std::string::npos)
              << run.err;
          EXPECT_EQ(run.err.substr(0, 2), "\r\n");
          EXPECT_TRUE(EndsWith(run.err, "\r\n in _MAIN\r\n")) << run.err;
        } else {
          // After both renames: the new bank is in place, whole. A failed
          // removal of the old name file's second name or of the save's
          // record leaves that file behind (for the next start to remove);
          // nothing else is left.
          ++newInPlace;
          EXPECT_TRUE(after == newBank) << "the new bank is not whole";
          EXPECT_EQ(run.exitStatus, 0);
          std::vector<std::string> left = dir.names();
          if (call.kind == "unlink") {
            // PELNAM.<id>.old with the record PELNAM.<id>.save, or the
            // record alone: the first file left is said, with its reason.
            ASSERT_GT(left.size(), 2u);
            for (size_t i = 2; i < left.size(); ++i)
              EXPECT_TRUE(left[i].rfind("PELNAM.", 0) == 0 &&
                          (EndsWith(left[i], ".old") || EndsWith(left[i], ".save")))
                  << left[i];
            EXPECT_TRUE(EndsWith(left.back(), ".save")) << left.back();
            const int errorNumber = error == std::string("ENOSPC") ? ENOSPC
                                    : error == std::string("EIO")  ? EIO
                                                                   : EACCES;
            EXPECT_EQ(run.err, "peltori: the data bank was saved, but ./" + left[2] +
                                   " could not be removed: " + std::strerror(errorNumber) + "\n");
          } else {
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(left, (std::vector<std::string>{"PELDAT", "PELNAM"}));
          }
          if (error == std::string("EIO"))
            std::printf("[ figures  ] %s %d (%s) failing after both renames: exit %d%s\n", kind, n,
                        call.path.c_str(), run.exitStatus,
                        call.kind == "unlink" ? ", that file is left" : "");
        }
      }
    }
  }
  std::printf("[ figures  ] failures injected %d: %d left the old bank, %d the new one\n", injected,
              oldKept, newInPlace);
}

TEST_F(SaveFaults, OnAFileSystemWithoutSecondNamesTheSaveGoesOn) {
  // The old name file cannot be kept under a second name: the save is made
  // all the same, only without the way back from a failed second rename.
  for (const char* error : {"EPERM", "EXDEV", "ENOTSUP"}) {
    SCOPED_TRACE(error);
    TempDir dir;
    freshOldBank(dir);
    RunResult run = RunPeltori(
        dir.path(), ExitInput,
        injector({"FAULT_CALL=link", "FAULT_AT=1", std::string("FAULT_ERRNO=") + error}));
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(OnDisk(dir) == newBank);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

// What the start after a kill tells of the save it heals.
const std::string Completed = " An interrupted save was completed.";
const std::string Undone = " An interrupted save was undone.";

// Two failures in a row: the rename of PELDAT fails, and so does the way
// back (PELNAM's second name renamed over the new PELNAM). The save keeps
// PELDAT's temporary and its record and ends with the failure report; the
// next start completes the save from the record.
TEST_F(SaveFaults, WhenTheWayBackFailsTooTheNextStartCompletesTheSave) {
  TempDir dir;
  freshOldBank(dir);
  RunResult run =
      RunPeltori(dir.path(), ExitInput,
                 injector({"FAULT_CALL=rename", "FAULT_AT=2", "FAULT_EVERY=1", "FAULT_ERRNO=EIO"}));
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err, ReportOn(IoFailure::CannotReplace, "PELDAT", 8));
  EXPECT_EQ(dir.read("PELNAM"), newBank.names);
  EXPECT_EQ(dir.read("PELDAT"), oldBank.values);
  std::vector<std::string> left = dir.names();
  ASSERT_EQ(left.size(), 5u);
  // PELDAT, its temporary, PELNAM, PELNAM's second name, the record.
  EXPECT_TRUE(EndsWith(left[1], ".tmp") && left[1].rfind("PELDAT.", 0) == 0) << left[1];
  EXPECT_TRUE(EndsWith(left[3], ".old")) << left[3];
  EXPECT_TRUE(EndsWith(left[4], ".save")) << left[4];
  EXPECT_TRUE(dir.read(left[1]) == newBank.values);

  RunResult next = RunPeltori(dir.path(), ExitInput);
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_NE(next.out.find(Completed.substr(1)), std::string::npos) << next.out;
  EXPECT_TRUE(OnDisk(dir) == newBank);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

const std::string FirstPause = "Press \"RETURN\" <CR> to continue";

TEST_F(SaveFaults, KilledAtAnyCallTheNextStartHasOneWholeBankAndNothingBesideIt) {
  int kills = 0, oldWhole = 0, newWhole = 0, completed = 0, undone = 0;
  for (int n = 1; n <= static_cast<int>(calls.size()); ++n) {
    const Call& call = calls[static_cast<size_t>(n - 1)];
    SCOPED_TRACE("killed at call " + std::to_string(n) + ": " + call.kind + " " + call.path);
    TempDir dir;
    freshOldBank(dir);
    RunResult run =
        RunPeltori(dir.path(), ExitInput,
                   injector({"FAULT_CALL=any", "FAULT_AT=" + std::to_string(n), "FAULT_KILL=1"}));
    ++kills;
    ASSERT_EQ(run.signal, SIGKILL);

    // The next start heals what the kill left, before its load, and says
    // so as its first notice after the pause; this one ends at the menu.
    RunResult next = RunPeltori(dir.path(), NoExitInput);
    EXPECT_EQ(next.exitStatus, 4) << next.err;  // the end of input at the menu
    const Bank after = OnDisk(dir);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));

    const int at = n - 1;  // a call is killed before it is made
    std::string notice;
    // The record tells the next start of the save from its first write
    // (step 1 whole) to its removal.
    const bool recorded = at > indexOf("write", 1) && at <= recordRemoval;
    if (at <= firstRename) {
      ++oldWhole;
      EXPECT_TRUE(after == oldBank);
      if (recorded) notice = Undone;
    } else {
      ++newWhole;
      EXPECT_TRUE(after == newBank);
      // Once the last rename is made the save is done: the next start
      // removes what is left of it without a notice.
      if (recorded && at <= secondRename) notice = Completed;
    }
    completed += notice == Completed;
    undone += notice == Undone;
    const size_t pause = next.out.find(FirstPause.substr(1));
    ASSERT_NE(pause, std::string::npos) << next.out;
    if (notice.empty()) {
      EXPECT_EQ(next.out.find(Completed.substr(1)), std::string::npos) << next.out;
      EXPECT_EQ(next.out.find(Undone.substr(1)), std::string::npos) << next.out;
    } else {
      // Right after the pause's line: the notice, then the list.
      const std::string shown = "\n" + notice.substr(1) + "\n";
      EXPECT_EQ(next.out.substr(pause + FirstPause.size() - 1, shown.size()), shown) << next.out;
    }

    // The start after that loads the bank without a report and shows the
    // same list, with no notice.
    RunResult again = RunPeltori(dir.path(), ExitInput);
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(again.out, reference.out);
  }
  std::printf(
      "[ figures  ] kill points %d: the next start had %d times the old bank, %d times the new "
      "one, whole and alone; %d saves completed forward, %d undone\n",
      kills, oldWhole, newWhole, completed, undone);
}

TEST_F(SaveFaults, InterruptedAtAnyCallTheBankIsWholeAndNothingIsLeft) {
  // The chosen call stalls; the interrupt key arrives while it waits.
  int interrupts = 0, oldWhole = 0, newWhole = 0;
  for (int n = 1; n <= static_cast<int>(calls.size()); ++n) {
    const Call& call = calls[static_cast<size_t>(n - 1)];
    SCOPED_TRACE("interrupted at call " + std::to_string(n) + ": " + call.kind + " " + call.path);
    TempDir counts;
    TempDir dir;
    freshOldBank(dir);
    const std::string countFile = counts.pathOf("calls");
    PtySession session(dir.path(),
                       injector({"FAULT_CALL=any", "FAULT_AT=" + std::to_string(n),
                                 "FAULT_DELAY_MS=60000", "FAULT_COUNT_FILE=" + countFile}));
    session.type("\r\rE\r");
    // The call is counted before its wait begins.
    ASSERT_TRUE(WaitForCalls(countFile, static_cast<size_t>(n)))
        << "the program never reached the call";
    session.interrupt();
    ASSERT_EQ(session.waitExit(), 1) << session.screen();
    ++interrupts;
    const Bank after = OnDisk(dir);
    if (n - 1 <= firstRename) {
      ++oldWhole;
      EXPECT_TRUE(after == oldBank);
    } else {
      // From the second rename on, the interrupt finishes the new bank.
      ++newWhole;
      EXPECT_TRUE(after == newBank);
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
  std::printf("[ figures  ] interrupts %d: %d old bank whole, %d new bank whole\n", interrupts,
              oldWhole, newWhole);
}

}  // namespace
}  // namespace peltori::testing
