// BankLock: one writer at a time on a data bank, and the healing that only
// the writer may do.
//
// A run that may change the bank (peltori, pelbank import) takes the lock
// before anything else and holds it to its end. The lock is the kernel's
// (flock), on a small lock file beside the real PELNAM ("<PELNAM>.lock",
// in the directory of the file a symbolic link leads to, so every way to
// the same bank finds the same lock), reached through the run's BankPlace.
// The kernel drops it when its holder ends, however it ends: no lock is
// ever left standing. The lock file is made once and left in place, with
// the read permissions of PELNAM (set after it is made, so that the maker's
// umask cannot narrow them: whoever may read the bank may lock it); it is
// opened for reading only, without waiting, never through a link, and
// checked to be a regular file.
//
// take() tells:
//   Held      the lock is this run's until it ends;
//   InUse     another run holds it; `holder` is its process number, 0 when
//             the system cannot tell it;
//   Refused   the bank could be saved (this user may write the directory of
//             the real PELNAM), but its lock file is no regular file, cannot
//             be opened, or cannot be locked (`problem`): the run must end;
//   NotSaved  the bank cannot be saved (a directory this user may not
//             write): the run goes on without the lock, to list and view;
//   NoLocks   the file system offers no locks: the run goes on without.
//
// heal() puts right an interrupted save (bank_heal.h) while the lock is
// held, and on a file system that offers no locks as if it were (a save
// that died there is put right as anywhere else; two runs at once can
// still undo each other's save); it does nothing for a run that another
// holds the lock against or that cannot save the bank.
#pragma once

#include <string>
#include <string_view>

#include "commit/bank_heal.h"
#include "place/bank_file_names.h"
#include "place/bank_place.h"

namespace peltori {

class BankLock {
 public:
  enum class Outcome { Held, InUse, Refused, NotSaved, NoLocks };
  enum class Problem { None, NotRegularFile, CannotOpen, CannotLock };
  struct Result {
    Outcome outcome = Outcome::NotSaved;
    long holder = 0;
    Problem problem = Problem::None;
  };

  explicit BankLock(const BankPlace& place) : place_(place) {}
  BankLock(const BankLock&) = delete;
  BankLock& operator=(const BankLock&) = delete;
  ~BankLock();

  Result take();
  bool held() const { return held_; }
  IoStatus heal(HealReport& report) const;

 private:
  Result refused(Problem problem);

  const BankPlace& place_;
  int fd_ = -1;
  bool held_ = false;
  bool noLocks_ = false;  // the file system offers none: heal as if held
};

// The lock file's bare name, beside the real PELNAM.
std::string LockFileName(const BankPlace& place);

// Whether a run holds the bank's lock now, as the system lists its locks;
// it takes no lock itself, so it never stands in a writer's way. For a
// reader, which takes no lock: a save's files beside the bank while the
// lock is held are a save under way, not the leftovers of one that died.
// A lock file that is there but cannot be looked at (it cannot be opened
// or examined, or the system's list of locks cannot be read) counts as
// held: the reader then gives up rather than read a save's two halves.
bool BankLockHeld(const BankPlace& place);

// The process that holds the flock on the file `device` ("MM:mm:inode", the
// device numbers in hexadecimal, as the system lists them) in `locks`, the
// system's list of locks (/proc/locks: "1: FLOCK ADVISORY WRITE <pid>
// <device> 0 EOF" a line, a waiter's line marked "->"): its number, 0 when
// it lives where this process cannot see it, -1 when no lock is listed.
long LockHolderListed(std::string_view locks, std::string_view device);

}  // namespace peltori
