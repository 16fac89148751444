#include "bank/bank_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "recio/message_text.h"

namespace peltori {

namespace {

// Opened for reading only (so a lock file of another user locks as well),
// never waiting (a FIFO of that name would hold the open), never through a
// link.
constexpr int LockOpenFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// The process that holds a lock on the file `fd`, as the system lists its
// locks (/proc/locks: "1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode>
// 0 EOF", the device numbers in hexadecimal); 0 when it lives where this
// process cannot see it, and -1 when no lock is listed.
long lockHolder(FileSystem& files, int fd) {
  struct stat file;
  if (files.statOf(fd, file) != 0) return -1;
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                static_cast<unsigned long>(file.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos) continue;  // a waiter, not the holder
    std::istringstream fields(line);
    std::string number, kind, mode, access, device;
    long pid = 0;
    if (!(fields >> number >> kind >> mode >> access >> pid >> device)) continue;
    if (kind == "FLOCK" && device == wanted) return pid > 0 ? pid : 0;
  }
  return -1;
}

bool regularFile(FileSystem& files, int fd) {
  struct stat st {};
  return files.statOf(fd, st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string LockFileName(const BankPlace& place) { return place.nameFile().name + ".lock"; }

BankLock::~BankLock() {
  if (fd_ >= 0) place_.files().close(fd_);
}

BankLock::Result BankLock::refused(Problem problem) {
  if (fd_ >= 0) place_.files().close(fd_);
  fd_ = -1;
  return {Outcome::Refused, 0, problem};
}

BankLock::Result BankLock::take() {
  FileSystem& files = place_.files();
  const BankPlace::File& names = place_.nameFile();
  if (names.directory < 0) return {};  // no directory: nothing can be saved there
  const int directory = names.directory;
  const std::string lockName = LockFileName(place_);
  // "The bank could be saved": this user may write the directory of the
  // real PELNAM. Where it cannot, a lock file that is there still locks,
  // and any trouble with it leaves the run to list and view.
  const bool savable = files.accessAt(directory, ".", W_OK, AT_EACCESS) == 0;
  if (!savable) {
    fd_ = files.openAt(directory, lockName.c_str(), LockOpenFlags, 0);
    if (fd_ < 0 || !regularFile(files, fd_)) {
      if (fd_ >= 0) files.close(fd_);
      fd_ = -1;
      return {};
    }
  } else {
    fd_ = files.openAt(directory, lockName.c_str(), LockOpenFlags | O_CREAT | O_EXCL, 0444);
    if (fd_ >= 0) {
      // Readable by whoever may read PELNAM, whatever this user's umask.
      struct stat bank {};
      mode_t mode = files.statAt(directory, names.name.c_str(), bank, 0) == 0
                        ? (bank.st_mode & 0444) | S_IRUSR
                        : 0444;
      files.changeMode(fd_, mode);
    } else if (errno == EEXIST) {
      fd_ = files.openAt(directory, lockName.c_str(), LockOpenFlags, 0);
    }
    if (fd_ < 0) return refused(errno == ELOOP ? Problem::NotRegularFile : Problem::CannotOpen);
    if (!regularFile(files, fd_)) return refused(Problem::NotRegularFile);
  }
  for (;;) {
    if (files.lock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return {Outcome::Held, 0};
    }
    int error = errno;
    if (error == EINTR) continue;
    if (error == EWOULDBLOCK) return {Outcome::InUse, std::max(lockHolder(files, fd_), 0L)};
    if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP) return {Outcome::NoLocks, 0};
    if (!savable) return {};
    return refused(Problem::CannotLock);
  }
}

IoStatus BankLock::heal(HealOutcome& outcome) const {
  outcome = HealOutcome::Nothing;
  if (!held_) return IoStatus::success();  // healing removes files: only under the lock
  return HealInterruptedSave(place_, outcome);
}

std::string LockProblemText(const BankPlace& place, BankLock::Problem problem) {
  const std::string name = LockFileName(place);
  switch (problem) {
    case BankLock::Problem::NotRegularFile: return name + " is not a regular file";
    case BankLock::Problem::CannotOpen: return name + " cannot be opened";
    default: return name + " cannot be locked";
  }
}

std::string HolderText(long holder) {
  return holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string();
}

bool BankLockHeld(const BankPlace& place) {
  FileSystem& files = place.files();
  const BankPlace::File& names = place.nameFile();
  if (names.directory < 0) return false;
  int fd = files.openAt(names.directory, LockFileName(place).c_str(), LockOpenFlags, 0);
  if (fd < 0) return false;
  bool held = regularFile(files, fd) && lockHolder(files, fd) >= 0;
  files.close(fd);
  return held;
}

std::string DirectoryForMessages(const BankFileNames& names) {
  return names.directory.empty() ? "." : EscapedText(names.directory);
}

std::string NoLocksWarning(std::string_view program, const BankFileNames& names) {
  return std::string(program) + ": the file system of " + DirectoryForMessages(names) +
         " offers no locks; another run could change the data bank at the same time\n";
}

}  // namespace peltori
