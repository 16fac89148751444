#include "bank/atomic_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace peltori {

namespace {

// What the interrupt handler must reach: the temporaries of a save under
// way and the files they replace, in the order they are renamed. Plain
// character arrays, so that the handler reads them without allocating.
constexpr int ArmedSlots = 2;
constexpr size_t PathCapacity = 4096;

struct Armed {
  char temporary[PathCapacity];
  char target[PathCapacity];
  volatile std::sig_atomic_t armed;
};

Armed armedFiles[ArmedSlots];
volatile std::sig_atomic_t renaming = 0;

// The second name of the old file that the first rename replaces, while it
// exists: the handler removes it, or renames it back.
struct KeptOriginal {
  char path[PathCapacity];
  char target[PathCapacity];
  volatile std::sig_atomic_t armed;
  volatile std::sig_atomic_t restoring;  // being renamed back over the new file
};
KeptOriginal keptOriginal;

bool copyPath(char* into, const std::string& path) {
  if (path.size() + 1 > PathCapacity) return false;
  std::memcpy(into, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

IoStatus ReplacementFile::failure(IoFailure kind) const {
  IoStatus s;
  s.kind = kind;
  s.file = name_;
  s.unit = unit_;
  return s;
}

IoStatus ReplacementFile::create(std::string_view fileName, int unit, std::string_view directory) {
  discard();
  name_ = std::string(fileName);
  unit_ = unit;
  committed_ = false;

  // Replace the file a link points to, not the link.
  char resolved[PATH_MAX];
  std::string path = PathInDirectory(directory, name_);
  target_ = ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
  temporary_ = target_ + "." + std::to_string(::getpid()) + ".tmp";

  for (int i = 0; i < ArmedSlots; ++i) {
    if (armedFiles[i].armed) continue;
    if (!copyPath(armedFiles[i].temporary, temporary_) || !copyPath(armedFiles[i].target, target_))
      return failure(IoFailure::CannotCreate);
    // Armed before the file exists, so an interrupt never leaves it behind.
    armedFiles[i].armed = 1;
    slot_ = i;
    break;
  }
  if (slot_ < 0) return failure(IoFailure::TooManyFiles);

  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0 && errno == EEXIST) {
    // Left by an earlier run of this process number that was killed.
    ::unlink(temporary_.c_str());
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  if (fd_ < 0) {
    int error = errno;
    temporary_.clear();  // nothing was created: nothing to remove
    discard();
    return failure(error == EMFILE || error == ENFILE ? IoFailure::TooManyFiles
                                                      : IoFailure::CannotCreate);
  }
  // The new file keeps the permissions of the one it replaces.
  struct stat old;
  if (::stat(target_.c_str(), &old) == 0 && ::fchmod(fd_, old.st_mode & 07777) != 0) {
    discard();
    return failure(IoFailure::CannotCreate);
  }
  return IoStatus::success();
}

IoStatus ReplacementFile::commit() {
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return failure(IoFailure::CannotReplace);
  committed_ = true;
  if (slot_ >= 0) armedFiles[slot_].armed = 0;
  slot_ = -1;
  return IoStatus::success();
}

void ReplacementFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (slot_ >= 0) armedFiles[slot_].armed = 0;
  slot_ = -1;
  // Once committed, a kept original that was neither restored nor dropped
  // may be the only copy of the old file: it stays.
  if (!committed_) dropOriginal();
}

IoStatus ReplacementFile::keepOriginal() {
  dropOriginal();
  original_ = target_ + "." + std::to_string(::getpid()) + ".old";
  if (!copyPath(keptOriginal.path, original_) || !copyPath(keptOriginal.target, target_)) {
    original_.clear();
    return failure(IoFailure::CannotReplace);
  }
  keptOriginal.armed = 1;  // before the second name exists
  for (int attempt = 0;; ++attempt) {
    if (::link(target_.c_str(), original_.c_str()) == 0) {
      kept_ = Kept::SecondName;
      return IoStatus::success();
    }
    int error = errno;
    if (error == EEXIST && attempt == 0) {
      // Left by an earlier run of this process number that was killed.
      ::unlink(original_.c_str());
      continue;
    }
    keptOriginal.armed = 0;
    original_.clear();
    if (error == ENOENT) {
      kept_ = Kept::NoOldFile;  // the way back is to remove the new file
      return IoStatus::success();
    }
    if (error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK ||
        error == ENOSYS)
      return IoStatus::success();  // no second names here: nothing kept
    return failure(IoFailure::CannotReplace);
  }
}

bool ReplacementFile::restoreOriginal() {
  bool restored = false;
  if (kept_ == Kept::SecondName) {
    keptOriginal.restoring = 1;
    restored = ::rename(original_.c_str(), target_.c_str()) == 0;
    keptOriginal.restoring = 0;
    if (!restored) return false;  // the second name stays: the old file is not lost
    keptOriginal.armed = 0;
    original_.clear();
  } else if (kept_ == Kept::NoOldFile) {
    restored = ::unlink(target_.c_str()) == 0;
    if (!restored) return false;
  }
  kept_ = Kept::Nothing;
  return restored;
}

void ReplacementFile::dropOriginal() {
  if (kept_ == Kept::SecondName) {
    ::unlink(original_.c_str());
    keptOriginal.armed = 0;
    original_.clear();
  }
  kept_ = Kept::Nothing;
}

IoStatus ReplacementSet::add(std::string_view fileName, int unit, std::string_view directory) {
  if (count_ == Capacity) {
    IoStatus full;
    full.kind = IoFailure::TooManyFiles;
    full.file = std::string(fileName);
    full.unit = unit;
    return full;
  }
  IoStatus s = files_[count_].create(fileName, unit, directory);
  if (s.ok()) ++count_;
  return s;
}

IoStatus ReplacementSet::commitAll() {
  if (count_ == 0) return IoStatus::success();
  ReplacementFile& first = files_[0];
  // The old first file keeps a second name until the last file is in place.
  if (count_ > 1) {
    IoStatus kept = first.keepOriginal();
    if (!kept.ok()) return kept;
  }
  BeginRenames();
  IoStatus s = first.commit();
  for (int i = 1; i < count_ && s.ok(); ++i) {
    s = files_[i].commit();
    if (!s.ok()) first.restoreOriginal();
  }
  EndRenames();
  if (!s.ok()) return s;
  first.dropOriginal();

  // Each directory once, even when links put the files in different ones.
  auto directoryOf = [](const std::string& path) { return path.substr(0, path.rfind('/') + 1); };
  for (int i = 0; i < count_; ++i) {
    bool flushed = false;
    for (int j = 0; j < i && !flushed; ++j)
      flushed = directoryOf(files_[j].targetPath()) == directoryOf(files_[i].targetPath());
    if (flushed || SyncDirectoryOf(files_[i].targetPath())) continue;
    return files_[count_ - 1].failure(IoFailure::CannotReplace);
  }
  return IoStatus::success();
}

void BeginRenames() { renaming = 1; }
void EndRenames() { renaming = 0; }

bool SyncDirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  ::close(fd);
  return ok;
}

void AbandonSaveFromSignal() {
  if (keptOriginal.armed && keptOriginal.restoring) {
    // A failed rename is being undone: the old bank goes back whole.
    ::rename(keptOriginal.path, keptOriginal.target);
    for (int i = ArmedSlots - 1; i >= 0; --i)
      if (armedFiles[i].armed) ::unlink(armedFiles[i].temporary);
    return;
  }
  bool firstRenamed = false;
  if (renaming) {
    // The first armed file is renamed first: once its temporary is gone the
    // new bank has begun to replace the old one, and must do so whole.
    firstRenamed = !armedFiles[0].armed || ::access(armedFiles[0].temporary, F_OK) != 0;
  }
  // Last to first, as a failed save removes them: a later temporary is
  // never left without the earlier ones.
  bool whole = true;
  for (int i = firstRenamed ? 0 : ArmedSlots - 1; i >= 0 && i < ArmedSlots;
       i += firstRenamed ? 1 : -1) {
    if (!armedFiles[i].armed) continue;
    if (firstRenamed) {
      // A temporary that is gone was renamed just before the signal came,
      // before the save could note it: that file is in place already.
      if (::access(armedFiles[i].temporary, F_OK) != 0) continue;
      whole = ::rename(armedFiles[i].temporary, armedFiles[i].target) == 0 && whole;
    } else {
      ::unlink(armedFiles[i].temporary);
    }
  }
  if (!keptOriginal.armed) return;
  if (whole)
    ::unlink(keptOriginal.path);  // the new bank is in place, or the old one untouched
  else
    ::rename(keptOriginal.path, keptOriginal.target);  // back to the old bank
}

}  // namespace peltori
