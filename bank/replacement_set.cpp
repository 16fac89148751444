#include "bank/replacement_set.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "bank/armed_save.h"
#include "bank/save_file_names.h"

namespace peltori {

namespace {

// Ids drawn before the set gives up looking for free names and lets the
// exclusive creates tell.
constexpr int IdTries = 64;

}  // namespace

ReplacementSet::ReplacementSet(const BankPlace& place) : place_(place) { drawId(); }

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
  return !taken(names, SaveFileNames::Temporary(names.name, id)) &&
         !taken(names, SaveFileNames::SecondName(names.name, id)) &&
         !taken(values, SaveFileNames::Temporary(values.name, id));
}

void ReplacementSet::drawId() {
  for (int i = 0; i < IdTries; ++i) {
    id_ = SaveFileNames::NewId();
    if (namesFree(id_)) return;
  }
}

IoStatus ReplacementSet::add(const BankPlace::File& target, int unit) {
  if (count_ == Capacity) {
    IoStatus full;
    full.kind = IoFailure::TooManyFiles;
    full.file = target.report;
    full.unit = unit;
    return full;
  }
  auto file = std::make_unique<ReplacementFile>(place_, target, unit, id_);
  // A name taken between the look and the create: the first file may still
  // take another id, since no file of this save exists yet.
  for (int i = 0; count_ == 0 && file->nameTaken() && i < IdTries; ++i) {
    file.reset();
    drawId();
    file = std::make_unique<ReplacementFile>(place_, target, unit, id_);
  }
  IoStatus s = file->created();
  if (!s.ok()) return s;
  files_[count_++] = std::move(file);
  return IoStatus::success();
}

// Flushes the directory of `file`; a failure is noted, not returned.
bool ReplacementSet::flushDirectoryOf(const BankPlace::File& file) {
  bool ok = FlushDirectory(place_, file);
  if (!ok) directoryFlushed_ = false;
  return ok;
}

IoStatus ReplacementSet::commitAll() {
  directoryFlushed_ = true;
  if (count_ == 0) return IoStatus::success();
  ReplacementFile& first = *files_[0];
  // The old first file keeps a second name until the last file is in place;
  // the names of the temporaries and of the second name are made durable
  // before the first rename, so that the next start finds them after a
  // power cut.
  if (count_ > 1) {
    IoStatus kept = first.keepOriginal();
    if (!kept.ok()) return kept;
  }
  flushDirectoryOf(first.target());
  BeginRenames();
  IoStatus s = first.commit();
  // The first rename is durable before the second: the next start then
  // finds either both renames or the first alone, never the second alone.
  if (s.ok() && count_ > 1) flushDirectoryOf(first.target());
  for (int i = 1; i < count_ && s.ok(); ++i) {
    s = files_[i]->commit();
    if (!s.ok()) first.restoreOriginal();
  }
  EndRenames();
  if (!s.ok()) return s;
  first.dropOriginal();

  // Each directory once, even when links put the files in different ones.
  for (int i = 0; i < count_; ++i) {
    bool seen = false;
    for (int j = 0; j < i && !seen; ++j)
      seen = files_[j]->target().device == files_[i]->target().device &&
             files_[j]->target().inode == files_[i]->target().inode;
    if (!seen) flushDirectoryOf(files_[i]->target());
  }
  return IoStatus::success();
}

}  // namespace peltori
