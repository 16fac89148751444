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

#include "bank/bank_paths.h"
#include "recio/message_text.h"

namespace peltori {

namespace {

std::string lockPathOf(const BankFileNames& names) {
  return ResolvedPath(PathInDirectory(names.directory, UnitFileName(names.nameFile.view()))) +
         ".lock";
}

// The process that holds a lock on the file `fd`, as the system lists its
// locks (/proc/locks: "1: FLOCK ADVISORY WRITE <pid> <major>:<minor>:<inode>
// 0 EOF", the device numbers in hexadecimal); 0 when it lives where this
// process cannot see it, and -1 when no lock is listed.
long lockHolder(int fd) {
  struct stat file;
  if (::fstat(fd, &file) != 0) return -1;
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

}  // namespace

BankLock::~BankLock() {
  if (fd_ >= 0) ::close(fd_);
}

BankLock::Result BankLock::take(const BankFileNames& names) {
  std::string lockPath = lockPathOf(names);
  fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  // A lock file of another user in a shared directory may refuse a create
  // (even of a file that exists) and still open for reading.
  if (fd_ < 0 && errno == EACCES) fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd_ < 0) return {Outcome::NoFile, 0};
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return {Outcome::Held, 0};
    }
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return {Outcome::InUse, std::max(lockHolder(fd_), 0L)};
    return {Outcome::NoLocks, 0};  // ENOLCK, EINVAL, EOPNOTSUPP: none here
  }
}

bool BankLockHeld(const BankFileNames& names) {
  int fd = ::open(lockPathOf(names).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  bool held = lockHolder(fd) >= 0;
  ::close(fd);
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
