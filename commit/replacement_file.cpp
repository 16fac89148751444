#include "commit/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "commit/armed_save.h"
#include "commit/save_file_names.h"

namespace peltori {

ReplacementFile::ReplacementFile(const BankPlace& place, const BankPlace::File& target, int unit,
                                 std::string_view id)
    : place_(place), target_(target), unit_(unit), id_(id) {
  create();
}

ReplacementFile::~ReplacementFile() {
  discard();
  // Once committed, a kept original that was neither restored nor dropped
  // may be the only copy of the old file: it stays.
  if (!committed_ && !temporaryKept_) dropOriginal();
}

bool ReplacementFile::discard() {
  FileSystem& files = place_.files();
  if (fd_ >= 0) files.close(fd_);
  fd_ = -1;
  bool gone = true;
  if (!committed_ && !temporaryKept_ && !temporary_.empty()) {
    gone = files.unlinkAt(target_.directory, temporary_.c_str()) == 0 || errno == ENOENT;
    if (gone) temporary_.clear();
  }
  DisarmReplacement(slot_);
  slot_ = -1;
  return gone;
}

IoStatus ReplacementFile::failure(IoFailure kind, int error) const {
  IoStatus s;
  s.kind = kind;
  s.error = error;
  s.file = target_.report;
  s.unit = unit_;
  return s;
}

void ReplacementFile::create() {
  FileSystem& files = place_.files();
  if (target_.directory < 0) {
    created_ = failure(IoFailure::CannotCreate, target_.openError);
    return;
  }
  const int directory = target_.directory;
  const char* name = target_.name.c_str();
  // A file this user may not write keeps the protection it asks for: the
  // save does not put another file in its place.
  struct stat old {};
  bool oldExists = files.statAt(directory, name, old, 0) == 0;
  if (oldExists && files.accessAt(directory, name, W_OK, AT_EACCESS) != 0 && errno == EACCES) {
    created_ = failure(IoFailure::CannotCreate, EACCES);
    return;
  }
  const std::string temporary = save_file_names::Temporary(target_.name, id_);
  if (!ArmableName(temporary)) {  // the system would refuse to make it
    created_ = failure(IoFailure::CannotCreate, ENAMETOOLONG);
    return;
  }
  // Armed before the file exists, so an interrupt never leaves it behind.
  slot_ = ArmReplacement(directory, temporary, target_.name);
  if (slot_ < 0) {
    created_ = failure(IoFailure::TooManyFiles);
    return;
  }
  // Never over an existing file, never through a link: a name already
  // taken is another's.
  fd_ = files.openAt(directory, temporary.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    int error = errno;
    nameTaken_ = error == EEXIST;
    DisarmReplacement(slot_);
    slot_ = -1;
    created_ = failure(
        error == EMFILE || error == ENFILE ? IoFailure::TooManyFiles : IoFailure::CannotCreate,
        error);
    return;
  }
  temporary_ = temporary;
  // The new file keeps the owner, group and permissions of the one it
  // replaces, as far as this user may give them (the owner: only as root);
  // the mode comes last, since a change of owner clears set-id bits.
  if (oldExists) {
    if (files.changeOwner(fd_, old.st_uid, old.st_gid) != 0) {
      if (files.changeOwner(fd_, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither: the new file is this user's, as any file this user makes.
      }
    }
    if (files.changeMode(fd_, old.st_mode & 07777) != 0) {
      created_ = failure(IoFailure::CannotCreate, errno);
      return;
    }
  }
  created_ = IoStatus::success();
}

IoStatus ReplacementFile::write(Unit& unit, const std::function<IoStatus(Unit&)>& records) {
  if (fd_ < 0) return failure(IoFailure::WriteFailure);
  unit.bindFile(target_.report, fd_, false);
  fd_ = -1;  // the unit closes it
  IoStatus written = records(unit);
  IoStatus closed = CloseUnit(unit, CloseMode::SyncToDisk);
  return written.ok() ? closed : written;
}

IoStatus ReplacementFile::commit() {
  const int directory = target_.directory;
  if (place_.files().renameAt(directory, temporary_.c_str(), directory, target_.name.c_str()) != 0)
    return failure(IoFailure::CannotReplace, errno);
  committed_ = true;
  DisarmReplacement(slot_);
  slot_ = -1;
  return IoStatus::success();
}

IoStatus ReplacementFile::keepOriginal() {
  dropOriginal();
  const int directory = target_.directory;
  original_ = save_file_names::SecondName(target_.name, id_);
  if (!ArmKeptOriginal(directory, original_, target_.name)) {  // before the second name exists
    int error = ArmableName(original_) ? 0 : ENAMETOOLONG;
    original_.clear();
    return failure(IoFailure::CannotReplace, error);
  }
  if (place_.files().linkAt(directory, target_.name.c_str(), directory, original_.c_str()) == 0) {
    kept_ = Kept::SecondName;
    return IoStatus::success();
  }
  int error = errno;
  DisarmKeptOriginal();
  original_.clear();
  if (error == ENOENT) {
    kept_ = Kept::NoOldFile;  // the way back is to remove the new file
    return IoStatus::success();
  }
  if (error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK || error == ENOSYS)
    return IoStatus::success();                     // no second names here: nothing kept
  return failure(IoFailure::CannotReplace, error);  // EEXIST included: that name is another's
}

bool ReplacementFile::restoreOriginal() {
  FileSystem& files = place_.files();
  const int directory = target_.directory;
  bool restored = false;
  if (kept_ == Kept::SecondName) {
    MarkRestoring(true);
    restored = files.renameAt(directory, original_.c_str(), directory, target_.name.c_str()) == 0;
    MarkRestoring(false);
    if (!restored) return false;  // the second name stays: the old file is not lost
    DisarmKeptOriginal();
    original_.clear();
  } else if (kept_ == Kept::NoOldFile) {
    restored = files.unlinkAt(directory, target_.name.c_str()) == 0;
    if (!restored) return false;
  }
  kept_ = Kept::Nothing;
  return restored;
}

bool ReplacementFile::dropOriginal() {
  bool gone = true;
  if (kept_ == Kept::SecondName) {
    gone = place_.files().unlinkAt(target_.directory, original_.c_str()) == 0 || errno == ENOENT;
    if (!gone) return false;
    DisarmKeptOriginal();
    original_.clear();
  }
  kept_ = Kept::Nothing;
  return gone;
}

}  // namespace peltori
