#include "bank/atomic_replace.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bank/bank_paths.h"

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

namespace SaveFileNames {

std::string NewId() {
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No random source yet: the clock and the process number, mixed.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mixed =
        static_cast<unsigned long long>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
        static_cast<unsigned long long>(now.tv_sec) << 20 ^
        static_cast<unsigned long long>(::getpid());
    std::memcpy(bytes, &mixed, sizeof bytes);
  }
  static const char digits[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id.push_back(digits[b >> 4]);
    id.push_back(digits[b & 15]);
  }
  return id;
}

std::string Temporary(const std::string& target, std::string_view id) {
  return target + "." + std::string(id) + ".tmp";
}

std::string SecondName(const std::string& target, std::string_view id) {
  return target + "." + std::string(id) + ".old";
}

// Grammar: base "." id "." ("tmp" | "old"), where id is 16 lowercase
// hexadecimal digits (this release) or 1 to 10 decimal digits (a process
// number, as earlier releases named them).
bool Parse(std::string_view name, std::string_view base, std::string& id, Kind& kind) {
  if (name.size() < base.size() + 6 || name.substr(0, base.size()) != base ||
      name[base.size()] != '.')
    return false;
  std::string_view rest = name.substr(base.size() + 1);
  std::string_view suffix = rest.substr(rest.size() - 4);
  if (suffix == ".tmp")
    kind = Kind::Temporary;
  else if (suffix == ".old")
    kind = Kind::SecondName;
  else
    return false;
  std::string_view digits = rest.substr(0, rest.size() - 4);
  auto all = [&](auto accepts) {
    for (char c : digits)
      if (!accepts(c)) return false;
    return true;
  };
  bool random = digits.size() == 16 &&
                all([](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  bool processNumber =
      !digits.empty() && digits.size() <= 10 && all([](char c) { return c >= '0' && c <= '9'; });
  if (!random && !processNumber) return false;
  id = std::string(digits);
  return true;
}

}  // namespace SaveFileNames

IoStatus ReplacementFile::failure(IoFailure kind) const {
  IoStatus s;
  s.kind = kind;
  s.file = name_;
  s.unit = unit_;
  return s;
}

IoStatus ReplacementFile::create(std::string_view fileName, int unit, std::string_view directory,
                                 std::string_view id) {
  discard();
  name_ = std::string(fileName);
  unit_ = unit;
  committed_ = false;
  id_ = std::string(id);

  // Replace the file a link points to, not the link.
  target_ = ResolvedPath(PathInDirectory(directory, name_));
  temporary_ = SaveFileNames::Temporary(target_, id_);

  // A file this user may not write keeps the protection it asks for: the
  // save does not put another file in its place.
  struct stat old;
  bool oldExists = ::stat(target_.c_str(), &old) == 0;
  if (oldExists && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0 &&
      errno == EACCES) {
    temporary_.clear();
    return failure(IoFailure::CannotCreate);
  }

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

  // Never over an existing file: a name already taken is another's.
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    int error = errno;
    temporary_.clear();  // nothing was created: nothing to remove
    discard();
    return failure(error == EMFILE || error == ENFILE ? IoFailure::TooManyFiles
                                                      : IoFailure::CannotCreate);
  }
  // The new file keeps the owner, group and permissions of the one it
  // replaces, as far as this user may give them (the owner: only as root);
  // the mode comes last, since a change of owner clears set-id bits.
  if (oldExists) {
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) {
      if (::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither: the new file is this user's, as any file this user makes.
      }
    }
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
      discard();
      return failure(IoFailure::CannotCreate);
    }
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
  original_ = SaveFileNames::SecondName(target_, id_);
  if (!copyPath(keptOriginal.path, original_) || !copyPath(keptOriginal.target, target_)) {
    original_.clear();
    return failure(IoFailure::CannotReplace);
  }
  keptOriginal.armed = 1;  // before the second name exists
  if (::link(target_.c_str(), original_.c_str()) == 0) {
    kept_ = Kept::SecondName;
    return IoStatus::success();
  }
  int error = errno;
  keptOriginal.armed = 0;
  original_.clear();
  if (error == ENOENT) {
    kept_ = Kept::NoOldFile;  // the way back is to remove the new file
    return IoStatus::success();
  }
  if (error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK || error == ENOSYS)
    return IoStatus::success();              // no second names here: nothing kept
  return failure(IoFailure::CannotReplace);  // EEXIST included: that name is another's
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
  IoStatus s = files_[count_].create(fileName, unit, directory, id_);
  if (s.ok()) ++count_;
  return s;
}

// Flushes the directory of file `file`; a failure is noted, not returned.
bool ReplacementSet::flushDirectoryOf(int file) {
  bool ok = SyncDirectory(DirectoryOf(files_[file].targetPath()));
  if (!ok) directoryFlushed_ = false;
  return ok;
}

IoStatus ReplacementSet::commitAll() {
  directoryFlushed_ = true;
  if (count_ == 0) return IoStatus::success();
  ReplacementFile& first = files_[0];
  // The old first file keeps a second name until the last file is in place;
  // the names of the temporaries and of the second name are made durable
  // before the first rename, so that the next start finds them after a
  // power cut.
  if (count_ > 1) {
    IoStatus kept = first.keepOriginal();
    if (!kept.ok()) return kept;
  }
  flushDirectoryOf(0);
  BeginRenames();
  IoStatus s = first.commit();
  // The first rename is durable before the second: the next start then
  // finds either both renames or the first alone, never the second alone.
  if (s.ok() && count_ > 1) flushDirectoryOf(0);
  for (int i = 1; i < count_ && s.ok(); ++i) {
    s = files_[i].commit();
    if (!s.ok()) first.restoreOriginal();
  }
  EndRenames();
  if (!s.ok()) return s;
  first.dropOriginal();

  // Each directory once, even when links put the files in different ones.
  for (int i = 0; i < count_; ++i) {
    bool seen = false;
    for (int j = 0; j < i && !seen; ++j)
      seen = DirectoryOf(files_[j].targetPath()) == DirectoryOf(files_[i].targetPath());
    if (!seen) flushDirectoryOf(i);
  }
  return IoStatus::success();
}

void BeginRenames() { renaming = 1; }
void EndRenames() { renaming = 0; }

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
