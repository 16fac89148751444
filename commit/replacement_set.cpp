#include "commit/replacement_set.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "commit/armed_save.h"
#include "commit/save_file_names.h"

namespace peltori {

namespace {

// Ids drawn before the set gives up looking for free names and lets the
// exclusive creates tell.
constexpr int IdTries = 64;

IoStatus FailedOn(const BankPlace::File& file, IoFailure kind, int error = 0) {
  IoStatus s;
  s.kind = kind;
  s.error = error;
  s.file = file.report;
  s.unit = Unit::BankUnitNumber;
  return s;
}

}  // namespace

ReplacementSet::ReplacementSet(const BankPlace& place) : place_(place) { drawId(); }

ReplacementSet::~ReplacementSet() {
  // Last to first; the record stays unless every temporary is gone.
  bool gone = true;
  for (int i = count_ - 1; i >= 0; --i) {
    gone = files_[i]->discard() && gone;
    files_[i].reset();
  }
  if (!gone && record_) record_->keep();
}

bool ReplacementSet::namesFree(const std::string& id) const {
  FileSystem& files = place_.files();
  const BankPlace::File& names = place_.nameFile();
  const BankPlace::File& values = place_.valueFile();
  struct stat st {};
  auto taken = [&](const BankPlace::File& file, const std::string& name) {
    return file.directory >= 0 &&
           (files.statAt(file.directory, name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0 ||
            errno != ENOENT);
  };
  return !taken(names, SaveRecordName(names.name, id)) &&
         !taken(names, save_file_names::Temporary(names.name, id)) &&
         !taken(names, save_file_names::SecondName(names.name, id)) &&
         !taken(values, save_file_names::Temporary(values.name, id));
}

void ReplacementSet::drawId() {
  for (int i = 0; i < IdTries; ++i) {
    id_ = save_file_names::NewId();
    if (namesFree(id_)) return;
  }
}

SavePlan ReplacementSet::plan() const {
  const BankPlace::File& names = place_.nameFile();
  const BankPlace::File& values = place_.valueFile();
  SavePlan plan;
  plan.id = id_;
  plan.nameDirectory = {static_cast<std::uint64_t>(names.device),
                        static_cast<std::uint64_t>(names.inode)};
  plan.valueDirectory = {static_cast<std::uint64_t>(values.device),
                         static_cast<std::uint64_t>(values.inode)};
  plan.nameFile = names.name;
  plan.nameTemporary = save_file_names::Temporary(names.name, id_);
  if (valueFile_) plan.secondName = save_file_names::SecondName(names.name, id_);
  plan.valueFile = values.name;
  if (valueFile_) plan.valueTemporary = save_file_names::Temporary(values.name, id_);
  return plan;
}

IoStatus ReplacementSet::begin(bool valueFile) {
  valueFile_ = valueFile;
  for (int i = 0;; ++i) {
    record_ = std::make_unique<SaveRecordFile>(place_, id_);
    IoStatus s = record_->writeStep1(plan());
    if (s.ok()) {
      flushDirectoryOf(place_.nameFile());  // the record's name lasts too
      return s;
    }
    // A name taken between the look and the create: no file of this save
    // exists yet, so another id may still be drawn.
    bool taken = errno == EEXIST && s.kind == IoFailure::CannotCreate;
    if (!taken || i == IdTries) return s;
    record_.reset();
    drawId();
  }
}

IoStatus ReplacementSet::add(const BankPlace::File& target, int unit) {
  if (count_ == Capacity) return FailedOn(target, IoFailure::TooManyFiles);
  auto file = std::make_unique<ReplacementFile>(place_, target, unit, id_);
  IoStatus s = file->created();
  if (!s.ok()) return s;
  files_[count_++] = std::move(file);
  return IoStatus::success();
}

// Flushes the directory of `file`; a failure is noted for the warning after
// the save, never a failure of it (a directory that may only be searched
// cannot be flushed at all).
bool ReplacementSet::flushDirectoryOf(const BankPlace::File& file) {
  bool ok = FlushDirectory(place_, file);
  if (!ok) directoryFlushed_ = false;
  return ok;
}

IoStatus ReplacementSet::contents(SaveContents& contents) const {
  const BankPlace::File& names = place_.nameFile();
  const BankPlace::File& values = place_.valueFile();
  if (!ReadFacts(place_, names, names.name, contents.oldNameFile))
    return FailedOn(names, IoFailure::ReadFailure, errno);
  if (!ReadFacts(place_, values, values.name, contents.oldValueFile))
    return FailedOn(values, IoFailure::ReadFailure, errno);
  for (int i = 0; i < count_; ++i) {
    const ReplacementFile& file = *files_[i];
    FileFacts& facts = &file.target() == &names ? contents.newNameFile : contents.newValueFile;
    if (!ReadFacts(place_, file.target(), file.temporaryName(), facts) || !facts)
      return FailedOn(file.target(), IoFailure::ReadFailure, errno);
  }
  return IoStatus::success();
}

IoStatus ReplacementSet::commitAll() {
  if (count_ == 0 || !record_) return IoStatus::success();
  ReplacementFile& first = *files_[0];
  const BankPlace::File& names = place_.nameFile();
  // The old first file keeps a second name until the last file is in place.
  if (count_ > 1) {
    IoStatus kept = first.keepOriginal();
    if (!kept.ok()) return kept;
  }
  // The temporaries' names last before the record says they are whole.
  for (int i = count_ - 1; i >= 0; --i) {
    bool seen = false;
    for (int j = count_ - 1; j > i && !seen; --j)
      seen = files_[j]->target().device == files_[i]->target().device &&
             files_[j]->target().inode == files_[i]->target().inode;
    if (!seen) flushDirectoryOf(files_[i]->target());
  }
  SaveContents facts;
  IoStatus s = contents(facts);
  if (s.ok()) s = record_->writeStep2(facts);
  if (!s.ok()) return s;
  flushDirectoryOf(names);

  BeginRenames();
  for (int i = 0; i < count_ && s.ok(); ++i) {
    s = files_[i]->commit();
    // Each rename lasts before the next step.
    if (s.ok()) flushDirectoryOf(files_[i]->target());
    if (!s.ok() && i > 0 && !first.restoreOriginal()) {
      // Neither forward nor back: the new PELNAM stands beside the old
      // PELDAT. The record and PELDAT's temporary stay, and the next start
      // completes the save from them.
      files_[i]->keepTemporary();
      record_->keep();
      keptForNextStart_ = true;
      KeepForNextStart();  // and so does an interrupt from now on
    }
  }
  EndRenames(s.ok());
  if (!s.ok()) return s;
  // The second name's removal lasts before the record's: a record gone
  // with the second name still there would leave it for good. One that
  // cannot be removed stays with the record, for the next start.
  if (!first.dropOriginal()) {
    notRemoved_.push_back({save_file_names::SecondName(names.name, id_), errno});
    record_->keep();
    return IoStatus::success();
  }
  flushDirectoryOf(names);
  if (!record_->remove()) {
    notRemoved_.push_back({record_->name(), errno});
    record_->keep();
  }
  flushDirectoryOf(names);
  return IoStatus::success();
}

}  // namespace peltori
