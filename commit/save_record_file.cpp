/*
 * Creates, fills and removes the file that describes a save in progress, and reads other files'
 * facts for comparison. writeStep1 arms the record, creates the file and appends step 1;
 * writeStep2 appends to the same descriptor and needs the text kept in step1_. The destructor
 * closes the file, removes it unless kept, and disarms the record.
 */
#include "commit/save_record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "commit/armed_save.h"
#include "commit/record_trust.h"

namespace peltori {

SaveRecordFile::SaveRecordFile(const BankPlace& place, std::string_view id)
    : place_(place), name_(SaveRecordName(place.nameFile().name, id)) {}

SaveRecordFile::~SaveRecordFile() {
  if (fd_ >= 0) place_.files().close(fd_);
  if (!kept_) remove();
  DisarmRecord();
}

IoStatus SaveRecordFile::failure(IoFailure kind, int error) const {
  IoStatus s;
  s.kind = kind;
  s.error = error;
  s.file = place_.nameFile().report;
  s.unit = Unit::BankUnitNumber;
  return s;
}

IoStatus SaveRecordFile::append(const std::string& text) {
  FileSystem& files = place_.files();
  for (size_t done = 0; done < text.size();) {
    ssize_t n = files.write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so ENOSPC is reported for it; a short write goes round
    // again with the rest.
    if (n <= 0) return failure(IoFailure::WriteFailure, n < 0 ? errno : ENOSPC);
    done += static_cast<size_t>(n);
  }
  // The record lasts before the save goes on (its directory: the caller's).
  if (files.sync(fd_) != 0) return failure(IoFailure::WriteFailure, errno);
  return IoStatus::success();
}

IoStatus SaveRecordFile::writeStep1(const SavePlan& plan) {
  const BankPlace::File& names = place_.nameFile();
  if (names.directory < 0) return failure(IoFailure::CannotCreate, names.openError);
  // Armed before the file exists: an interrupt removes it with the rest.
  if (!ArmRecord(names.directory, name_))  // a name too long for a file, as the system would say
    return failure(IoFailure::CannotCreate, ArmableName(name_) ? 0 : ENAMETOOLONG);
  fd_ = place_.files().openAt(names.directory, name_.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    int error = errno;
    DisarmRecord();
    return failure(
        error == EMFILE || error == ENFILE ? IoFailure::TooManyFiles : IoFailure::CannotCreate,
        error);
  }
  // Set only once the exclusive open has succeeded, so remove() never unlinks a file of that name
  // that was there before.
  made_ = true;
  // Readable by whoever may read PELNAM, whatever this user's umask: a
  // reader believes only a record it can read.
  struct stat bank {};
  // The umask cuts the mode given to openAt but not this one. A PELNAM of mode 0640 gives 0440;
  // one that cannot be looked at gives 0444. Writing goes on through fd_, which is already open.
  place_.files().changeMode(fd_,
                            place_.files().statAt(names.directory, names.name.c_str(), bank, 0) == 0
                                ? (bank.st_mode & 0444) | S_IRUSR
                                : 0444);
  step1_ = SaveRecordStep1(plan);
  return append(step1_);
}

IoStatus SaveRecordFile::writeStep2(const SaveContents& contents) {
  if (fd_ < 0) return failure(IoFailure::WriteFailure);
  return append(SaveRecordStep2(step1_, contents));
}

bool SaveRecordFile::remove() {
  if (!made_) return true;
  const BankPlace::File& names = place_.nameFile();
  // A file already gone counts as removed. After another failure made_ stays true and this call
  // does not disarm the record, so a later call tries again.
  bool gone = place_.files().unlinkAt(names.directory, name_.c_str()) == 0 || errno == ENOENT;
  if (gone) {
    made_ = false;
    DisarmRecord();
  }
  return gone;
}

bool ReadFacts(const BankPlace& place, const BankPlace::File& where, const std::string& name,
               FileFacts& facts) {
  facts.reset();
  bool failed = false;
  SeenFile seen = LookAtFile(place, where, name, true, nullptr, failed);
  if (failed || seen.kind == SeenFile::Kind::Unreadable) return false;
  // `facts` was emptied above, so a file that is not there returns true with no contents.
  if (seen.kind == SeenFile::Kind::Present) facts = seen.contents;
  return true;
}

}  // namespace peltori
