// The readers' loop (ReadWithoutASaveBetween) beside a save that stands
// between its two renames while its run holds the lock, through the seam:
// the save finishes (its last rename, its second name removed, its run
// ended) just before each call of the loop in turn, or that call fails.
// Whatever the call, the reader gives up or reads one save's names with
// the same save's values; it never takes the save under way for one that
// died. Beside it, the look at the lock a reader takes for that, and the
// heal, which only a run that holds the lock (or finds no locks) makes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "bank/bank_files.h"
#include "bank/bank_lock.h"
#include "bank/consistent_read.h"
#include "commit/bank_heal.h"
#include "place/bank_place.h"
#include "support/faulty_file_system.h"
#include "support/planted_save.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

const std::string Id = "0123456789abcdef";

// Save 2 of a bank between its renames: its PELNAM in place beside save
// 1's PELDAT, its own PELDAT beside as a temporary, save 1's PELNAM under
// its second name, the save's record, and the lock held by the saving run
// (this process, on a descriptor of its own).
class SaveBetweenRenames {
 public:
  explicit SaveBetweenRenames(const TempDir& dir) : dir_(dir) {
    dir.write("PELNAM", "names of save 2");
    dir.write("PELDAT", "values of save 1");
    dir.write(temporary_, "values of save 2");
    dir.write(secondName_, "names of save 1");
    dir.write(save_.record(), save_.recordText(dir, true));
    lock_ = ::open(dir.pathOf("PELNAM.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_EQ(::flock(lock_, LOCK_EX | LOCK_NB), 0);
  }
  ~SaveBetweenRenames() {
    if (lock_ >= 0) ::close(lock_);
  }
  SaveBetweenRenames(const SaveBetweenRenames&) = delete;
  SaveBetweenRenames& operator=(const SaveBetweenRenames&) = delete;

  // The end of the saving run before its last rename: the save died.
  void die() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
  }

  // The save's last steps, and the end of its run, which lets the lock go.
  void finish() {
    if (lock_ < 0) return;
    EXPECT_EQ(::rename(dir_.pathOf(temporary_).c_str(), dir_.pathOf("PELDAT").c_str()), 0);
    EXPECT_EQ(::unlink(dir_.pathOf(secondName_).c_str()), 0);
    EXPECT_EQ(::unlink(dir_.pathOf(save_.record()).c_str()), 0);
    ::close(lock_);
    lock_ = -1;
  }

 private:
  const TempDir& dir_;
  const PlantedSave save_{Id, "names of save 1", "names of save 2", "values of save 1",
                          "values of save 2"};
  const std::string temporary_ = "PELDAT." + Id + ".tmp";
  const std::string secondName_ = "PELNAM." + Id + ".old";
  int lock_ = -1;
};

struct Read {
  bool trusted = false;
  std::string names, values;  // as the last try read them
};

std::string Bytes(int directory, const char* name) {
  std::string bytes;
  int fd = ::openat(directory, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  ::close(fd);
  return bytes;
}

// A reader's read of the bank in `dir`, the `failAt`-th call of its loop
// failing (0: none); the files themselves are read past the seam, so that
// the calls counted are the loop's own.
Read ReadThrough(FaultyFileSystem& files, const TempDir& dir, long failAt = 0) {
  BankFileNames names;
  names.directory = dir.path();
  const BankPlace place(names, files);
  files.calls.clear();
  files.failAt = failAt;
  Read read;
  read.trusted = ReadWithoutASaveBetween(place, [&](const BankPlace& view) {
    read.names = Bytes(view.nameFile().directory, view.nameFile().name.c_str());
    read.values = Bytes(view.valueFile().directory, view.valueFile().name.c_str());
  });
  return read;
}

// "names of save N" and "values of save N": the same N.
bool OneSave(const Read& read) {
  const std::string save = "of save ";
  size_t n = read.names.find(save), v = read.values.find(save);
  return n != std::string::npos && v != std::string::npos &&
         read.names.substr(n) == read.values.substr(v);
}

TEST(ConsistentRead, ASaveBetweenItsRenamesIsNeverReadAsOneBank) {
  long loopCalls = 0;
  {
    // The save never finishes: the reader gives up.
    TempDir dir;
    SaveBetweenRenames save(dir);
    FaultyFileSystem files;
    EXPECT_FALSE(ReadThrough(files, dir).trusted);
    loopCalls = static_cast<long>(files.calls.size());
  }
  ASSERT_GT(loopCalls, 0);
  for (bool fails : {false, true}) {
    for (long at = 1; at <= loopCalls + 1; ++at) {
      TempDir dir;
      SaveBetweenRenames save(dir);
      FaultyFileSystem files;
      std::string call;
      if (!fails) {
        files.alsoFails = [&](const std::string& name, const std::string& file) {
          if (static_cast<long>(files.calls.size()) == at) {
            call = name + " " + file;
            save.finish();
          }
          return false;
        };
      }
      Read read = ReadThrough(files, dir, fails ? at : 0);
      if (fails && at <= static_cast<long>(files.calls.size())) call = files.calls[at - 1];
      SCOPED_TRACE((fails ? "fails: call " : "the save finishes before call ") +
                   std::to_string(at) + " " + call);
      if (read.trusted) {
        EXPECT_TRUE(OneSave(read)) << read.names << " with " << read.values;
      }
    }
  }
}

// Save `n` of a bank, whole: both files put in place by renames, as a
// save does (each file another inode).
void SaveWhole(const TempDir& dir, int n) {
  const std::string save = "of save " + std::to_string(n);
  for (const char* file : {"PELNAM", "PELDAT"}) {
    const std::string name = file;
    dir.write(name + ".new", (name == "PELNAM" ? "names " : "values ") + save);
    ASSERT_EQ(::rename(dir.pathOf(name + ".new").c_str(), dir.pathOf(name).c_str()), 0);
  }
}

// A reader tries 8 times, and a read is trusted only when the second look
// finds the bank as the first: so is the read of a save that died, as the
// heal would leave it.
TEST(ConsistentRead, EightTriesAndASecondLookAfterEachRead) {
  struct Case {
    const char* what;
    bool died;     // a save that died stands beside the bank
    int saves;     // whole saves that come between the looks of the first reads
    bool trusted;  // the reader trusts its last read
    int lastSave;  // the save that read was of
  };
  const Case cases[] = {
      {"one save between the looks of the first read", false, 1, true, 2},
      {"saves between the looks of 7 reads", false, 7, true, 8},
      {"saves between the looks of all 8 reads", false, 8, false, 0},
      {"a save that died, read as healed", true, 0, true, 2},
      {"a save that died, a save between the looks of the healed read", true, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::unique_ptr<SaveBetweenRenames> dead;
    if (c.died) {
      dead = std::make_unique<SaveBetweenRenames>(dir);
      dead->die();
    } else {
      SaveWhole(dir, 1);
    }
    BankFileNames names;
    names.directory = dir.path();
    FaultyFileSystem files;
    const BankPlace place(names, files);
    int reads = 0, healedReads = 0, saved = c.died ? 2 : 1;
    Read read;
    read.trusted = ReadWithoutASaveBetween(place, [&](const BankPlace& view) {
      ++reads;
      const bool healed = view.valueFile().name != "PELDAT";
      healedReads += healed;
      read.names = Bytes(view.nameFile().directory, view.nameFile().name.c_str());
      read.values = Bytes(view.valueFile().directory, view.valueFile().name.c_str());
      // A save between this read's looks, when the case asks for one here.
      if (c.died ? healed && c.saves > 0 : reads <= c.saves) SaveWhole(dir, ++saved);
    });
    EXPECT_EQ(read.trusted, c.trusted);
    EXPECT_EQ(reads, c.died ? 9 : std::min(c.saves + 1, 8));
    EXPECT_EQ(healedReads, c.died ? 1 : 0);
    if (c.trusted) {
      EXPECT_TRUE(OneSave(read)) << read.names << " with " << read.values;
      EXPECT_EQ(read.names, "names of save " + std::to_string(c.lastSave));
    }
  }
}

// A look at the lock that fails cannot tell whether a run holds it: it
// counts as held, so that a reader never takes a save under way for one
// that died.
TEST(ConsistentRead, ALookAtTheLockThatFailsCountsAsHeld) {
  struct Case {
    const char* what;
    bool lockFile;     // the lock file is there
    bool heldByARun;   // a run holds the lock
    const char* call;  // the call of the look that fails ("": none)
    int nth;           // which of the look's calls of that kind
    bool held;
  };
  const Case cases[] = {
      {"no lock file", false, false, "", 0, false},
      {"a lock file no run holds", true, false, "", 0, false},
      {"a lock file a run holds", true, true, "", 0, true},
      {"the lock file cannot be opened", true, false, "openAt", 1, true},
      {"the lock file cannot be examined", true, false, "statOf", 1, true},
      {"the lock file's device and inode, for the list of locks, cannot be had", true, false,
       "statOf", 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("PELNAM", "names of save 1");
    dir.write("PELDAT", "values of save 1");
    int lock = -1;
    if (c.lockFile) dir.write("PELNAM.lock", "");
    if (c.heldByARun) {
      lock = ::open(dir.pathOf("PELNAM.lock").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    }
    BankFileNames names;
    names.directory = dir.path();
    FaultyFileSystem files;
    const BankPlace place(names, files);
    int seen = 0;
    files.failErrno = EIO;
    files.alsoFails = [&](const std::string& call, const std::string&) {
      return call == c.call && ++seen == c.nth;
    };
    EXPECT_EQ(BankLockHeld(place), c.held);
    if (*c.call != '\0') {
      EXPECT_EQ(seen, c.nth) << "the look made no such call";
    }
    if (lock >= 0) ::close(lock);
  }
}

// Healing removes files: a run heals only when it holds the lock, or on a
// file system that offers no locks, where it heals as if it held one. A run
// that never took the lock, or found it another's, leaves a save that died
// as it is.
TEST(ConsistentRead, OnlyTheLocksHolderHealsOrARunWhereThereAreNoLocks) {
  struct Case {
    const char* what;
    bool take;      // the run takes the lock
    bool another;   // another run holds it
    int lockErrno;  // the lock call fails with this (0: it does not)
    BankLock::Outcome outcome;
    bool healed;
  };
  using enum BankLock::Outcome;
  const Case cases[] = {
      {"the lock never taken", false, false, 0, NotSaved, false},
      {"the lock held", true, false, 0, Held, true},
      {"the lock another's", true, true, 0, InUse, false},
      {"no locks on this file system (ENOLCK)", true, false, ENOLCK, NoLocks, true},
      {"no locks on this file system (EOPNOTSUPP)", true, false, EOPNOTSUPP, NoLocks, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    int another = -1;
    {
      SaveBetweenRenames save(dir);
      save.die();
    }
    if (c.another) {
      another = ::open(dir.pathOf("PELNAM.lock").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(::flock(another, LOCK_EX | LOCK_NB), 0);
    }
    const std::vector<std::string> before = dir.names();
    BankFileNames names;
    names.directory = dir.path();
    FaultyFileSystem files;
    if (c.lockErrno != 0) {
      files.failErrno = c.lockErrno;
      files.alsoFails = [](const std::string& call, const std::string&) { return call == "lock"; };
    }
    const BankPlace place(names, files);
    BankLock lock(place);
    if (c.take) {
      EXPECT_EQ(lock.take().outcome, c.outcome);
    }
    HealReport report;
    ASSERT_TRUE(lock.heal(report).ok());
    if (c.healed) {
      EXPECT_EQ(report.outcome, HealOutcome::Completed);
      EXPECT_EQ(dir.read("PELNAM"), "names of save 2");
      EXPECT_EQ(dir.read("PELDAT"), "values of save 2");
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
    } else {
      EXPECT_EQ(report.outcome, HealOutcome::Nothing);
      EXPECT_EQ(dir.read("PELNAM"), "names of save 2");
      EXPECT_EQ(dir.read("PELDAT"), "values of save 1");
      EXPECT_EQ(dir.names(), before);
    }
    if (another >= 0) ::close(another);
  }
}

}  // namespace
}  // namespace peltori::testing
