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
#include "bank/bank_heal.h"
#include "bank/bank_place.h"
#include "bank/bank_test_support.h"
#include "bank/save_file_names.h"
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

Files OnDisk(const TempDir& dir) { return {dir.read("PELNAM"), dir.read("PELDAT")}; }

void Put(const TempDir& dir, const Files& bank) {
  dir.write("PELNAM", bank.names);
  dir.write("PELDAT", bank.values);
}

BankFileNames NamesIn(const TempDir& dir) {
  BankFileNames names;
  names.directory = dir.path();
  return names;
}

// The new bank in memory, as a run holds it at Exit.
DataBank NewBankInMemory(const TempDir& scratch) {
  Put(scratch, NewBank);
  Units units;
  DataBank bank;
  LoadNotices notices;
  EXPECT_TRUE(LoadDataBank(units, NamesIn(scratch), bank, notices).ok());
  return bank;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

IoStatus SaveThrough(FaultyFileSystem& files, const TempDir& dir, const DataBank& bank,
                     SaveWarnings* warnings = nullptr) {
  const BankPlace place(NamesIn(dir), files);
  Units units;
  return SaveDataBank(units, place, bank, warnings);
}

TEST(BankSeam, AFailureAtEveryCallOfASaveLeavesOneWholeBank) {
  TempDir scratch;
  const DataBank bank = NewBankInMemory(scratch);
  FaultyFileSystem counting;
  {
    TempDir dir;
    Put(dir, OldBank);
    ASSERT_TRUE(SaveThrough(counting, dir, bank).ok());
    ASSERT_TRUE(OnDisk(dir) == NewBank);
  }
  const std::vector<std::string> calls = counting.calls;
  int oldKept = 0, newInPlace = 0;
  for (int error : {EIO, ENOSPC, EACCES}) {
    for (size_t n = 1; n <= calls.size(); ++n) {
      const std::string& call = calls[n - 1];
      SCOPED_TRACE("call " + std::to_string(n) + " (" + call + ") fails with errno " +
                   std::to_string(error));
      TempDir dir;
      Put(dir, OldBank);
      FaultyFileSystem files;
      files.failAt = static_cast<long>(n);
      files.failErrno = error;
      SaveWarnings warnings;
      IoStatus s = SaveThrough(files, dir, bank, &warnings);
      const std::vector<std::string> left = dir.names();
      if (s.ok()) {
        ++newInPlace;
        EXPECT_TRUE(OnDisk(dir) == NewBank) << "the new bank is not whole";
        if (call.rfind("unlinkAt PELNAM.", 0) == 0 && EndsWith(call, ".old")) {
          // The second name's removal, after both renames: it stays for the
          // next start to remove.
          ASSERT_EQ(left.size(), 3u);
          EXPECT_TRUE(left[2].rfind("PELNAM.", 0) == 0 && EndsWith(left[2], ".old")) << left[2];
        } else {
          EXPECT_EQ(left, (std::vector<std::string>{"PELDAT", "PELNAM"}));
        }
      } else {
        ++oldKept;
        EXPECT_TRUE(OnDisk(dir) == OldBank) << "the old bank was changed";
        EXPECT_EQ(left, (std::vector<std::string>{"PELDAT", "PELNAM"}));
        EXPECT_TRUE(s.file == "PELNAM" || s.file == "PELDAT") << s.file;
      }
      // The calls that make the new bank cannot fail without failing it.
      bool essential = call.rfind("renameAt", 0) == 0 || call.rfind("linkAt", 0) == 0 ||
                       (call.rfind("openAt", 0) == 0 && EndsWith(call, ".tmp"));
      EXPECT_TRUE(!essential || !s.ok()) << "a call that makes the new bank failed unseen";
    }
  }
  std::printf(
      "[ figures  ] %zu calls of one save, each failed three ways: %d left the old bank, "
      "%d the new one\n",
      calls.size(), oldKept, newInPlace);
}

TEST(BankSeam, ASaveDrawsAnotherIdWhileItsNamesAreTaken) {
  TempDir scratch;
  const DataBank bank = NewBankInMemory(scratch);
  struct Case {
    const char* what;
    std::string call;  // the call that finds the first id's name taken
  };
  for (const Case& c : {Case{"a temporary seen before the save begins", "statAt"},
                        Case{"a temporary made between the look and the create", "openAt"}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Put(dir, OldBank);
    FaultyFileSystem files;
    files.failErrno = EEXIST;
    std::string takenId;
    files.alsoFails = [&](const std::string& call, const std::string& name) {
      if (call != c.call || !EndsWith(name, ".tmp") || !takenId.empty()) return false;
      takenId = name.substr(7, 16);  // PELNAM.<id>.tmp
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

// What a save killed at a point leaves, for the heal to put right.
struct Interrupted {
  const char* what;
  Files left;                                               // PELNAM and PELDAT as left
  std::vector<std::pair<std::string, std::string>> beside;  // the save's files and their bytes
  bool secondNameIsPelnam;  // PELNAM.<id>.old a second name of PELNAM
  Files healed;
};

void Plant(const TempDir& dir, const Interrupted& state) {
  Put(dir, state.left);
  for (const auto& [name, bytes] : state.beside) dir.write(name, bytes);
  if (state.secondNameIsPelnam) {
    ASSERT_EQ(::link(dir.pathOf("PELNAM").c_str(), dir.pathOf("PELNAM." + Id + ".old").c_str()), 0);
  }
}

IoStatus HealThrough(FileSystem& files, const TempDir& dir, HealOutcome& outcome) {
  const BankPlace place(NamesIn(dir), files);
  return HealInterruptedSave(place, outcome);
}

TEST(BankSeam, AFailureAtEveryCallOfAHealLeavesWhatTheNextHealPutsRight) {
  const Interrupted states[] = {
      {"killed between the renames",
       {NewBank.names, OldBank.values},
       {{"PELDAT." + Id + ".tmp", NewBank.values}, {"PELNAM." + Id + ".old", OldBank.names}},
       false,
       NewBank},
      {"killed before the first rename",
       OldBank,
       {{"PELNAM." + Id + ".tmp", NewBank.names}, {"PELDAT." + Id + ".tmp", NewBank.values}},
       true,
       OldBank},
      {"killed after both renames",
       NewBank,
       {{"PELNAM." + Id + ".old", OldBank.names}},
       false,
       NewBank},
  };
  for (const Interrupted& state : states) {
    SCOPED_TRACE(state.what);
    FaultyFileSystem counting;
    {
      TempDir dir;
      Plant(dir, state);
      HealOutcome outcome;
      ASSERT_TRUE(HealThrough(counting, dir, outcome).ok());
      ASSERT_TRUE(OnDisk(dir) == state.healed);
      ASSERT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
    }
    for (size_t n = 1; n <= counting.calls.size(); ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " (" + counting.calls[n - 1] + ") fails");
      TempDir dir;
      Plant(dir, state);
      FaultyFileSystem files;
      files.failAt = static_cast<long>(n);
      HealOutcome outcome;
      IoStatus s = HealThrough(files, dir, outcome);
      EXPECT_TRUE(s.ok() || s.file == "PELNAM" || s.file == "PELDAT") << s.file;
      // Whatever it left, the bank it shows is never a mixed one once the
      // next start has healed without a fault.
      HealOutcome again;
      ASSERT_TRUE(HealThrough(SystemFileSystem(), dir, again).ok());
      EXPECT_TRUE(OnDisk(dir) == state.healed) << "the bank is not the one the save left whole";
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
    }
  }
}

}  // namespace
}  // namespace peltori::testing
