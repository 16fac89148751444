// BankLock: one writer at a time on a data bank.
//
// A run that may change the bank (peltori, pelbank import) takes the lock
// before anything else and holds it to its end. The lock is the kernel's
// (flock), on a small lock file beside the real PELNAM ("<PELNAM>.lock",
// beside the file a symbolic link leads to, so every way to the same bank
// finds the same lock). The kernel drops it when its holder ends, however
// it ends: no lock is ever left standing. The lock file is created once and
// left in place; it is opened for reading only, so a lock file of another
// user locks as well.
//
// take() tells:
//   Held      the lock is this run's until it ends;
//   InUse     another run holds it; `holder` is its process number, 0 when
//             the system cannot tell it;
//   NoFile    the lock file cannot be opened or created (a directory this
//             user may not write, where no save can succeed either): the
//             run goes on without the lock;
//   NoLocks   the file system offers no locks: the run goes on without.
#pragma once

#include <string>
#include <string_view>

#include "bank/bank_files.h"

namespace peltori {

class BankLock {
 public:
  enum class Outcome { Held, InUse, NoFile, NoLocks };
  struct Result {
    Outcome outcome = Outcome::NoFile;
    long holder = 0;
  };

  BankLock() = default;
  BankLock(const BankLock&) = delete;
  BankLock& operator=(const BankLock&) = delete;
  ~BankLock();

  Result take(const BankFileNames& names);
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Whether a run holds the bank's lock now, as the system lists its locks;
// it takes no lock itself, so it never stands in a writer's way. For a
// reader, which takes no lock: a save's files beside the bank while the
// lock is held are a save under way, not the leftovers of one that died.
bool BankLockHeld(const BankFileNames& names);

// The directory of the bank as the user gave it, for messages: "." for the
// current one.
std::string DirectoryForMessages(const BankFileNames& names);

// The line on standard error, for `program` ("peltori"), of a run that goes
// on without the lock because the file system offers none.
std::string NoLocksWarning(std::string_view program, const BankFileNames& names);

}  // namespace peltori
