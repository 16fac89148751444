#include "commit/armed_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

namespace peltori {

namespace {

constexpr int ArmedSlots = 2;
// Every name is a bare name in its directory, at most NAME_MAX bytes as
// every file name is: held in small arrays, the names of one save lie
// together, and arming it touches a page or two of memory rather than one
// for each name.
constexpr size_t NameCapacity = NAME_MAX + 1;

struct Armed {
  int directory;
  char temporary[NameCapacity];
  char target[NameCapacity];
  volatile std::sig_atomic_t armed;
};

Armed armedFiles[ArmedSlots];
volatile std::sig_atomic_t renaming = 0;
// Every file renamed into place: the new bank stands, to the end of the
// process.
volatile std::sig_atomic_t inPlace = 0;
// The renames went neither forward nor back: the save keeps its files and
// its record for the next start, and nothing may touch them.
volatile std::sig_atomic_t keptForNextStart = 0;

struct KeptOriginal {
  int directory;
  char name[NameCapacity];
  char target[NameCapacity];
  volatile std::sig_atomic_t armed;
  volatile std::sig_atomic_t restoring;  // being renamed back over the new file
};
KeptOriginal keptOriginal;

struct ArmedRecord {
  int directory;
  char name[NameCapacity];
  volatile std::sig_atomic_t armed;
};
ArmedRecord armedRecord;

bool CopyName(char* into, const std::string& name) {
  if (name.size() + 1 > NameCapacity) return false;
  std::memcpy(into, name.c_str(), name.size() + 1);
  return true;
}

bool Exists(int directory, const char* name) {
  return ::faccessat(directory, name, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

int ArmReplacement(int directory, const std::string& temporary, const std::string& target) {
  for (int i = 0; i < ArmedSlots; ++i) {
    if (armedFiles[i].armed) continue;
    if (!CopyName(armedFiles[i].temporary, temporary) || !CopyName(armedFiles[i].target, target))
      return -1;
    armedFiles[i].directory = directory;
    armedFiles[i].armed = 1;
    return i;
  }
  return -1;
}

void DisarmReplacement(int slot) {
  if (slot >= 0 && slot < ArmedSlots) armedFiles[slot].armed = 0;
}

bool ArmKeptOriginal(int directory, const std::string& secondName, const std::string& target) {
  if (!CopyName(keptOriginal.name, secondName) || !CopyName(keptOriginal.target, target))
    return false;
  keptOriginal.directory = directory;
  keptOriginal.armed = 1;
  return true;
}

void DisarmKeptOriginal() { keptOriginal.armed = 0; }
void MarkRestoring(bool restoring) { keptOriginal.restoring = restoring ? 1 : 0; }

bool ArmRecord(int directory, const std::string& name) {
  if (!CopyName(armedRecord.name, name)) return false;
  armedRecord.directory = directory;
  armedRecord.armed = 1;
  return true;
}

void DisarmRecord() { armedRecord.armed = 0; }

void BeginRenames() {
  inPlace = 0;
  keptForNextStart = 0;
  renaming = 1;
}

void EndRenames(bool allInPlace) {
  inPlace = allInPlace ? 1 : 0;  // before the stretch ends: no instant without either
  renaming = 0;
}

void KeepForNextStart() { keptForNextStart = 1; }

namespace {

bool Removed(int directory, const char* name) {
  return ::unlinkat(directory, name, 0) == 0 || errno == ENOENT;
}

// Leaves the files as the save's state asks and tells what it did; `tidy`:
// nothing of the save is left but its record.
InterruptedSave AbandonFiles(bool& tidy) {
  tidy = false;
  if (keptForNextStart) return InterruptedSave::CouldNotComplete;
  const int keptDirectory = keptOriginal.directory;
  if (keptOriginal.armed && keptOriginal.restoring) {
    // A failed rename is being undone: the old bank goes back whole. A
    // second name that is gone was renamed back just before the signal.
    if (::renameat(keptDirectory, keptOriginal.name, keptDirectory, keptOriginal.target) != 0 &&
        errno != ENOENT)
      return InterruptedSave::CouldNotComplete;  // the temporaries stay for the next start
    tidy = true;
    for (int i = ArmedSlots - 1; i >= 0; --i)
      if (armedFiles[i].armed)
        tidy = Removed(armedFiles[i].directory, armedFiles[i].temporary) && tidy;
    return InterruptedSave::Undone;
  }
  if (inPlace) {
    tidy = !keptOriginal.armed || Removed(keptDirectory, keptOriginal.name);
    return InterruptedSave::Completed;
  }
  bool firstRenamed = false;
  if (renaming) {
    // The first armed file is renamed first: once its temporary is gone the
    // new bank has begun to replace the old one, and must do so whole.
    firstRenamed =
        !armedFiles[0].armed || !Exists(armedFiles[0].directory, armedFiles[0].temporary);
  }
  if (!firstRenamed) {
    // Last to first, as a failed save removes them: a later temporary is
    // never left without the earlier ones.
    bool armed = false;
    tidy = true;
    for (int i = ArmedSlots - 1; i >= 0; --i) {
      if (!armedFiles[i].armed) continue;
      armed = true;
      tidy = Removed(armedFiles[i].directory, armedFiles[i].temporary) && tidy;
    }
    if (keptOriginal.armed) {
      armed = true;
      tidy = Removed(keptDirectory, keptOriginal.name) && tidy;  // the old bank untouched
    }
    return armed ? InterruptedSave::Undone : InterruptedSave::NothingArmed;
  }
  for (int i = 0; i < ArmedSlots; ++i) {
    Armed& file = armedFiles[i];
    // A temporary that is gone was renamed just before the signal came,
    // before the save could note it: that file is in place already.
    if (!file.armed || !Exists(file.directory, file.temporary)) continue;
    // New names beside the old values, the new values in their temporary
    // and the old names under their second name, with the record: the
    // state that the next start completes.
    if (::renameat(file.directory, file.temporary, file.directory, file.target) != 0)
      return InterruptedSave::CouldNotComplete;
  }
  tidy = !keptOriginal.armed || Removed(keptDirectory, keptOriginal.name);  // the new bank in place
  return InterruptedSave::Completed;
}

}  // namespace

InterruptedSave AbandonSaveFromSignal() {
  int saved = errno;
  // The record goes last, and only when nothing is left for the next start
  // to finish or remove: otherwise it tells the next start how to.
  bool tidy = false;
  InterruptedSave save = AbandonFiles(tidy);
  if (tidy && armedRecord.armed) ::unlinkat(armedRecord.directory, armedRecord.name, 0);
  errno = saved;
  return save;
}

}  // namespace peltori
