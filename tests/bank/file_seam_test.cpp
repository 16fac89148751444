// The bank's file calls through the seam, in this process: a failure at
// every call of a save and of a heal, and the save's choice of names.
// Whatever call fails, the files on disk hold one whole bank, the old one
// or the new one, and only what the next start puts right stands beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "bank/bank_files.h"
#include "bank/bank_test_support.h"
#include "commit/bank_heal.h"
#include "place/bank_place.h"
#include "recio/failure_report.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

const std::string Id = "0123456789abcdef";

struct Files {
  std::string names, values;
  bool operator==(const Files&) const = default;
};

const Files OldBank{NameFileOf(2), ValueFileOf(2)};
const Files NewBank{NameFileOf(3), ValueFileOf(3)};
// No bank yet: an empty directory.
const Files NoBank{"(none)", "(none)"};
// A save of 0 materials over the old bank: the terminator alone, PELDAT as
// it was.
const Files EmptyBank{NameFileOf(0), ValueFileOf(2)};

Files OnDisk(const TempDir& dir) {
  auto bytes = [&](const char* name) { return dir.exists(name) ? dir.read(name) : "(none)"; };
  return {bytes("PELNAM"), bytes("PELDAT")};
}

void Put(const TempDir& dir, const Files& bank) {
  if (bank == NoBank) return;
  dir.write("PELNAM", bank.names);
  dir.write("PELDAT", bank.values);
}

// The files a whole bank leaves in its directory.
std::vector<std::string> NamesOf(const Files& bank) {
  return bank == NoBank ? std::vector<std::string>{} : std::vector<std::string>{"PELDAT", "PELNAM"};
}

BankFileNames NamesIn(const TempDir& dir) {
  BankFileNames names;
  names.directory = dir.path();
  return names;
}

// The new bank in memory, as a run holds it at Exit.
DataBank NewBankInMemory(const TempDir& scratch, const Files& files = NewBank) {
  Put(scratch, files);
  Unit unit{Unit::BankUnitNumber};
  DataBank bank;
  LoadNotices notices;
  EXPECT_TRUE(LoadDataBank(unit, NamesIn(scratch), bank, notices).ok());
  return bank;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

IoStatus SaveThrough(FaultyFileSystem& files, const TempDir& dir, const DataBank& bank,
                     SaveWarnings* warnings = nullptr) {
  const BankPlace place(NamesIn(dir), files);
  Unit unit{Unit::BankUnitNumber};
  return SaveDataBank(unit, place, bank, warnings);
}

// One save: the bank before it and the bank it writes.
struct SaveCase {
  const char* what;
  Files before, after;
};
const SaveCase Saves[] = {
    {"a save over the old bank", OldBank, NewBank},
    {"a first save into an empty directory", NoBank, NewBank},
    {"a save of 0 materials", OldBank, EmptyBank},
};

// The calls of one save of `bank` over `before`, without a fault.
std::vector<std::string> CallsOfOneSave(const DataBank& bank, const Files& before = OldBank,
                                        const Files& after = NewBank) {
  FaultyFileSystem counting;
  TempDir dir;
  Put(dir, before);
  EXPECT_TRUE(SaveThrough(counting, dir, bank).ok());
  EXPECT_TRUE(OnDisk(dir) == after);
  return counting.calls;
}

// A first save into an empty directory that fails leaves the directory
// empty: never a PELNAM without its PELDAT.
TEST(BankSeam, AFailureAtEveryCallOfASaveLeavesOneWholeBank) {
  for (const SaveCase& save : Saves) {
    SCOPED_TRACE(save.what);
    TempDir scratch;
    const DataBank bank = NewBankInMemory(scratch, save.after);
    const std::vector<std::string> calls = CallsOfOneSave(bank, save.before, save.after);
    int oldKept = 0, newInPlace = 0;
    for (int error : {EIO, ENOSPC, EACCES}) {
      for (size_t n = 1; n <= calls.size(); ++n) {
        const std::string& call = calls[n - 1];
        SCOPED_TRACE("call " + std::to_string(n) + " (" + call + ") fails with errno " +
                     std::to_string(error));
        TempDir dir;
        Put(dir, save.before);
        FaultyFileSystem files;
        files.failAt = static_cast<long>(n);
        files.failErrno = error;
        SaveWarnings warnings;
        IoStatus s = SaveThrough(files, dir, bank, &warnings);
        const std::vector<std::string> left = dir.names();
        if (s.ok()) {
          ++newInPlace;
          EXPECT_TRUE(OnDisk(dir) == save.after) << "the new bank is not whole";
          if (call.rfind("unlinkAt PELNAM.", 0) == 0 && EndsWith(call, ".old")) {
            // The second name's removal, after both renames: it stays, with
            // the record, for the next start to remove, and the save says it.
            ASSERT_EQ(left.size(), 4u);
            EXPECT_TRUE(EndsWith(left[2], ".old") && EndsWith(left[3], ".save")) << left[2];
            ASSERT_EQ(warnings.notRemoved.size(), 1u);
            EXPECT_EQ(warnings.notRemoved[0].name, left[2]);
            EXPECT_EQ(warnings.notRemoved[0].error, error);
          } else if (call.rfind("unlinkAt PELNAM.", 0) == 0 && EndsWith(call, ".save")) {
            // The record's removal: it stays, and the save says it.
            ASSERT_EQ(left.size(), 3u);
            EXPECT_TRUE(EndsWith(left[2], ".save")) << left[2];
            ASSERT_EQ(warnings.notRemoved.size(), 1u);
            EXPECT_EQ(warnings.notRemoved[0].name, left[2]);
            EXPECT_EQ(warnings.notRemoved[0].error, error);
          } else {
            EXPECT_EQ(left, (std::vector<std::string>{"PELDAT", "PELNAM"}));
            EXPECT_TRUE(warnings.notRemoved.empty());
          }
        } else {
          ++oldKept;
          EXPECT_TRUE(OnDisk(dir) == save.before) << "the old bank was changed";
          EXPECT_EQ(left, NamesOf(save.before));
          EXPECT_TRUE(s.file == "PELNAM" || s.file == "PELDAT") << s.file;
        }
        // The calls that make the new bank cannot fail without failing it.
        bool essential = call.rfind("renameAt", 0) == 0 || call.rfind("linkAt", 0) == 0 ||
                         (call.rfind("openAt", 0) == 0 && EndsWith(call, ".tmp"));
        EXPECT_TRUE(!essential || !s.ok()) << "a call that makes the new bank failed unseen";
        // A failure keeps the system's reason for the call that failed.
        if (essential && !s.ok()) {
          EXPECT_EQ(s.error, error) << FailureText(s.kind);
        }
      }
    }
    std::printf(
        "[ figures  ] %s: %zu calls, each failed three ways: %d left the old bank, "
        "%d the new one\n",
        save.what, calls.size(), oldKept, newInPlace);
  }
}

TEST(BankSeam, ASaveDrawsAnotherIdWhileItsNamesAreTaken) {
  TempDir scratch;
  const DataBank bank = NewBankInMemory(scratch);
  struct Case {
    const char* what;
    std::string call;  // the call that finds the first id's name taken
    std::string end;   // of that name
  };
  for (const Case& c :
       {Case{"a temporary's name seen taken before the save begins", "statAt", ".tmp"},
        Case{"the record's name seen taken before the save begins", "statAt", ".save"},
        Case{"the record's name taken between the look and the create", "openAt", ".save"}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Put(dir, OldBank);
    FaultyFileSystem files;
    files.failErrno = EEXIST;
    std::string takenId;
    files.alsoFails = [&](const std::string& call, const std::string& name) {
      if (call != c.call || !EndsWith(name, c.end) || !takenId.empty()) return false;
      takenId = name.substr(7, 16);  // PELNAM.<id>...
      return true;
    };
    ASSERT_TRUE(SaveThrough(files, dir, bank).ok());
    EXPECT_TRUE(OnDisk(dir) == NewBank);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
    ASSERT_FALSE(takenId.empty());
    std::string made;  // the last temporary of PELNAM the save opened
    for (const std::string& call : files.calls)
      if (call.rfind("openAt PELNAM.", 0) == 0 && EndsWith(call, ".tmp")) made = call;
    EXPECT_NE(made, "openAt PELNAM." + takenId + ".tmp") << "the save kept a name it found taken";
  }
}

// Another's file that appears at a temporary's name right before the save
// makes it (after the save looked for free names): the save never opens it,
// and it keeps its bytes.
TEST(BankSeam, ASaveNeverWritesIntoAFileThatTookItsTemporarysName) {
  TempDir scratch;
  const DataBank bank = NewBankInMemory(scratch);
  for (const char* file : {"PELNAM.", "PELDAT."}) {
    SCOPED_TRACE(file);
    TempDir dir;
    Put(dir, OldBank);
    FaultyFileSystem files;
    std::string planted;
    files.alsoFails = [&](const std::string& call, const std::string& name) {
      if (call == "openAt" && planted.empty() && name.rfind(file, 0) == 0 &&
          EndsWith(name, ".tmp")) {
        planted = name;
        dir.write(name, "another's");
      }
      return false;
    };
    IoStatus s = SaveThrough(files, dir, bank);
    ASSERT_FALSE(planted.empty());
    EXPECT_EQ(dir.read(planted), "another's");
    EXPECT_TRUE(s.ok() || OnDisk(dir) == OldBank);
  }
}

// The files of a directory and their bytes.
using Snapshot = std::vector<std::pair<std::string, std::string>>;

Snapshot Take(const TempDir& dir) {
  Snapshot files;
  for (const std::string& name : dir.names()) files.emplace_back(name, dir.read(name));
  return files;
}

void Restore(const TempDir& dir, const Snapshot& files) {
  for (const std::string& name : dir.names()) ::unlink(dir.pathOf(name).c_str());
  for (const auto& [name, bytes] : files) dir.write(name, bytes);
}

IoStatus HealThrough(FileSystem& files, const TempDir& dir, HealReport& report) {
  const BankPlace place(NamesIn(dir), files);
  return HealInterruptedSave(place, report);
}

// A save stopped for good at each of its calls (every call from there on
// fails, its own clean-up included, as after a crash), then a heal with a
// failure at each of its calls, then a heal without one: the bank is the
// old or the new one, whole, with nothing beside it.
// Every file a save makes is one its record names, so that the heal finds
// it: a save of 0 materials, whose record names no second name, makes none.
TEST(BankSeam, AFailureAtEveryCallOfAHealOfEveryCrashOfASaveEndsInOneWholeBank) {
  for (const SaveCase& save : Saves) {
    SCOPED_TRACE(save.what);
    TempDir scratch;
    const DataBank bank = NewBankInMemory(scratch, save.after);
    const std::vector<std::string> calls = CallsOfOneSave(bank, save.before, save.after);
    int states = 0, heals = 0, oldWhole = 0, newWhole = 0;
    for (size_t n = 1; n <= calls.size(); ++n) {
      SCOPED_TRACE("the save stopped at call " + std::to_string(n) + " (" + calls[n - 1] + ")");
      TempDir dir;
      Put(dir, save.before);
      FaultyFileSystem crash;
      crash.failFrom = static_cast<long>(n);
      SaveThrough(crash, dir, bank);
      const Snapshot left = Take(dir);
      ++states;
      FaultyFileSystem healCalls;
      HealReport report;
      ASSERT_TRUE(HealThrough(healCalls, dir, report).ok());
      EXPECT_NE(report.outcome, HealOutcome::CannotPutRight);
      for (size_t m = 0; m <= healCalls.calls.size(); ++m) {
        SCOPED_TRACE("the heal fails at call " + std::to_string(m));
        Restore(dir, left);
        FaultyFileSystem failing;
        failing.failAt = static_cast<long>(m);
        HealReport first;
        IoStatus s = HealThrough(failing, dir, first);
        EXPECT_TRUE(s.ok() || s.file == "PELNAM" || s.file == "PELDAT") << s.file;
        HealReport again;
        ASSERT_TRUE(HealThrough(SystemFileSystem(), dir, again).ok());
        ++heals;
        const Files after = OnDisk(dir);
        EXPECT_TRUE(after == save.before || after == save.after) << "a mixed bank";
        oldWhole += after == save.before;
        newWhole += after == save.after;
        EXPECT_EQ(dir.names(), NamesOf(after));
      }
    }
    std::printf(
        "[ figures  ] %s: %d crash states, %d heals with a failure: %d ended as the "
        "old bank, %d as the new one\n",
        save.what, states, heals, oldWhole, newWhole);
  }
}

}  // namespace
}  // namespace peltori::testing
