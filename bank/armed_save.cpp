#include "bank/armed_save.h"

#include <fcntl.h>
#include <unistd.h>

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

bool copyName(char* into, const std::string& name) {
  if (name.size() + 1 > NameCapacity) return false;
  std::memcpy(into, name.c_str(), name.size() + 1);
  return true;
}

bool exists(int directory, const char* name) {
  return ::faccessat(directory, name, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

int ArmReplacement(int directory, const std::string& temporary, const std::string& target) {
  for (int i = 0; i < ArmedSlots; ++i) {
    if (armedFiles[i].armed) continue;
    if (!copyName(armedFiles[i].temporary, temporary) || !copyName(armedFiles[i].target, target))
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
  if (!copyName(keptOriginal.name, secondName) || !copyName(keptOriginal.target, target))
    return false;
  keptOriginal.directory = directory;
  keptOriginal.armed = 1;
  return true;
}

void DisarmKeptOriginal() { keptOriginal.armed = 0; }
void MarkRestoring(bool restoring) { keptOriginal.restoring = restoring ? 1 : 0; }

void BeginRenames() { renaming = 1; }
void EndRenames() { renaming = 0; }

void AbandonSaveFromSignal() {
  const int keptDirectory = keptOriginal.directory;
  if (keptOriginal.armed && keptOriginal.restoring) {
    // A failed rename is being undone: the old bank goes back whole.
    ::renameat(keptDirectory, keptOriginal.name, keptDirectory, keptOriginal.target);
    for (int i = ArmedSlots - 1; i >= 0; --i)
      if (armedFiles[i].armed) ::unlinkat(armedFiles[i].directory, armedFiles[i].temporary, 0);
    return;
  }
  bool firstRenamed = false;
  if (renaming) {
    // The first armed file is renamed first: once its temporary is gone the
    // new bank has begun to replace the old one, and must do so whole.
    firstRenamed =
        !armedFiles[0].armed || !exists(armedFiles[0].directory, armedFiles[0].temporary);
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
      if (!exists(file.directory, file.temporary)) continue;
      whole = ::renameat(file.directory, file.temporary, file.directory, file.target) == 0 && whole;
    } else {
      ::unlinkat(file.directory, file.temporary, 0);
    }
  }
  if (!keptOriginal.armed) return;
  if (whole)
    ::unlinkat(keptDirectory, keptOriginal.name, 0);  // the new bank in place, or the old untouched
  else
    ::renameat(keptDirectory, keptOriginal.name, keptDirectory, keptOriginal.target);
}

}  // namespace peltori
