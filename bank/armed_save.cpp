#include "bank/armed_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace peltori {

namespace {

constexpr int ArmedSlots = 2;
constexpr size_t NameCapacity = 4096;

struct Armed {
  int directory;
  char temporary[NameCapacity];
  char target[NameCapacity];
  volatile std::sig_atomic_t armed;
};

Armed armedFiles[ArmedSlots];
volatile std::sig_atomic_t renaming = 0;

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

void BeginRenames() { renaming = 1; }
void EndRenames() { renaming = 0; }

namespace {

// Leaves the files as one whole bank; false when a step of it failed.
bool AbandonFiles() {
  const int keptDirectory = keptOriginal.directory;
  if (keptOriginal.armed && keptOriginal.restoring) {
    // A failed rename is being undone: the old bank goes back whole.
    bool back =
        ::renameat(keptDirectory, keptOriginal.name, keptDirectory, keptOriginal.target) == 0;
    for (int i = ArmedSlots - 1; i >= 0; --i)
      if (armedFiles[i].armed) ::unlinkat(armedFiles[i].directory, armedFiles[i].temporary, 0);
    return back;
  }
  bool firstRenamed = false;
  if (renaming) {
    // The first armed file is renamed first: once its temporary is gone the
    // new bank has begun to replace the old one, and must do so whole.
    firstRenamed =
        !armedFiles[0].armed || !Exists(armedFiles[0].directory, armedFiles[0].temporary);
  }
  // Last to first, as a failed save removes them: a later temporary is
  // never left without the earlier ones.
  bool whole = true;
  for (int i = firstRenamed ? 0 : ArmedSlots - 1; i >= 0 && i < ArmedSlots;
       i += firstRenamed ? 1 : -1) {
    Armed& file = armedFiles[i];
    if (!file.armed) continue;
    if (firstRenamed) {
      // A temporary that is gone was renamed just before the signal came,
      // before the save could note it: that file is in place already.
      if (!Exists(file.directory, file.temporary)) continue;
      whole = ::renameat(file.directory, file.temporary, file.directory, file.target) == 0 && whole;
    } else {
      whole = (::unlinkat(file.directory, file.temporary, 0) == 0 || errno == ENOENT) && whole;
    }
  }
  if (!keptOriginal.armed) return whole;
  if (whole)  // the new bank in place, or the old untouched
    return ::unlinkat(keptDirectory, keptOriginal.name, 0) == 0 || errno == ENOENT;
  // Back to the old bank: a PELDAT temporary left stays with the record.
  ::renameat(keptDirectory, keptOriginal.name, keptDirectory, keptOriginal.target);
  return false;
}

}  // namespace

void AbandonSaveFromSignal() {
  int saved = errno;
  // The record goes last, and only when the bank on disk is whole again:
  // otherwise it tells the next start how to finish.
  if (AbandonFiles() && armedRecord.armed) ::unlinkat(armedRecord.directory, armedRecord.name, 0);
  errno = saved;
}

}  // namespace peltori
