#include "bank/bank_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace peltori {

namespace {

// Opened for reading only (so a lock file of another user locks as well),
// never waiting (a FIFO of that name would hold the open), never through a
// link.
constexpr int LockOpenFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// The system's list of locks, /proc/locks, read with one call where it fits
// in a large buffer; `listed` false when it could not be read.
std::string LocksListed(bool& listed) {
  std::string text;
  int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
  listed = fd >= 0;
  if (fd < 0) return text;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) listed = false;
    if (n <= 0) break;
    text.append(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

// The process that holds a lock on the file `fd`, as the system lists its
// locks (LockHolderListed); 0 also when the list cannot be looked at.
long LockHolder(FileSystem& files, int fd) {
  struct stat file;
  if (files.statOf(fd, file) != 0) return 0;
  char wanted[64];
  std::snprintf(wanted, sizeof wanted, "%02x:%02x:%lu", major(file.st_dev), minor(file.st_dev),
                static_cast<unsigned long>(file.st_ino));
  // The list is read in one call: the system writes it in one pass then,
  // while a list read piece by piece may skip a lock that others' locks,
  // taken or dropped meanwhile, moved between the pieces.
  bool listed = false;
  std::string text = LocksListed(listed);
  if (!listed) return 0;
  return LockHolderListed(text, wanted);
}

bool RegularFile(FileSystem& files, int fd) {
  struct stat st {};
  return files.statOf(fd, st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

long LockHolderListed(std::string_view locks, std::string_view device) {
  std::string_view rest = locks;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.find("->") != std::string_view::npos) continue;  // a waiter, not the holder
    // number kind mode access pid device ...
    std::string_view fields[6];
    size_t count = 0;
    for (size_t at = 0; count < 6;) {
      at = line.find_first_not_of(" \t", at);
      if (at == std::string_view::npos) break;
      size_t stop = std::min(line.find_first_of(" \t", at), line.size());
      fields[count++] = line.substr(at, stop - at);
      at = stop;
    }
    if (count < 6 || fields[1] != "FLOCK" || fields[5] != device) continue;
    long pid = 0;
    const char* first = fields[4].data();
    const char* last = first + fields[4].size();
    auto [stop, error] = std::from_chars(first, last, pid);
    if (error != std::errc{} || stop != last) continue;
    return pid > 0 ? pid : 0;
  }
  return -1;
}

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
    if (fd_ < 0 || !RegularFile(files, fd_)) {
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
    if (!RegularFile(files, fd_)) return refused(Problem::NotRegularFile);
  }
  for (;;) {
    if (files.lock(fd_, LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return {Outcome::Held, 0};
    }
    int error = errno;
    if (error == EINTR) continue;
    if (error == EWOULDBLOCK) return {Outcome::InUse, std::max(LockHolder(files, fd_), 0L)};
    if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP) {
      noLocks_ = savable;
      return {Outcome::NoLocks, 0};
    }
    if (!savable) return {};
    return refused(Problem::CannotLock);
  }
}

IoStatus BankLock::heal(HealReport& report) const {
  report = HealReport{};
  // Healing removes files: only under the lock, or where there are none.
  if (!held_ && !noLocks_) return IoStatus::success();
  return HealInterruptedSave(place_, report);
}

bool BankLockHeld(const BankPlace& place) {
  FileSystem& files = place.files();
  const BankPlace::File& names = place.nameFile();
  if (names.directory < 0) return false;
  // No lock file, or one that no run can lock (a link, no regular file):
  // nobody holds it. A look that fails for another reason cannot tell,
  // and a reader that takes a save under way for a dead one reads its
  // two halves as one bank: held.
  int fd = files.openAt(names.directory, LockFileName(place).c_str(), LockOpenFlags, 0);
  if (fd < 0) return errno != ENOENT && errno != ELOOP;
  struct stat st {};
  bool held = files.statOf(fd, st) != 0 || (S_ISREG(st.st_mode) && LockHolder(files, fd) != -1);
  files.close(fd);
  return held;
}

}  // namespace peltori
