// The state of a save under way that the interrupt handler reaches: the
// temporaries of the save and the files they replace, each as a directory
// handle and a bare name, in the order they are renamed, and the second
// name of the old file that the first rename replaces, while it exists.
// Plain character arrays and descriptors, so that the handler reads them
// without allocating; the handler's calls (faccessat, renameat, unlinkat)
// are async-signal-safe.
//
// The replaced files arm themselves before their temporary exists and
// disarm once it is renamed or removed; BeginRenames and EndRenames mark
// the stretch of the renames, within which a temporary that is gone has
// been renamed into place. From an EndRenames that found every file in
// place to the end of the process (or the next BeginRenames), the bank on
// disk is the new one.
//
// AbandonSaveFromSignal leaves the files on disk as the save's state asks
// and tells what it did:
// - NothingArmed: no save under way, and none done;
// - Undone: before the first rename, the temporaries removed (or, while a
//   failed rename is being undone, the old bank put back whole): the files
//   hold the old bank;
// - Completed: from the first rename on, every later rename finished (or
//   all of them done already): the files hold the new bank;
// - CouldNotComplete: a rename the handler had to make failed, or the save
//   had kept its files for the next start already; the files are left as
//   they are, new PELNAM, its second name, PELDAT's temporary and the
//   record, for the next start to complete the save.
#pragma once

#include <climits>
#include <string>

namespace peltori {

// Whether a bare name fits the handler's state: a name longer than a file
// name can be (NAME_MAX) is never armed, and no file of that name can be
// made either.
inline bool ArmableName(const std::string& name) { return name.size() <= NAME_MAX; }

// A slot for one replaced file, -1 when none is free or a name is too long.
int ArmReplacement(int directory, const std::string& temporary, const std::string& target);
void DisarmReplacement(int slot);

// The second name of the old first file; false when a name is too long.
bool ArmKeptOriginal(int directory, const std::string& secondName, const std::string& target);
void DisarmKeptOriginal();
// While the second name is being renamed back over the new file.
void MarkRestoring(bool restoring);

// The save's record, removed last once the handler has left one whole bank
// with nothing else of the save beside it.
bool ArmRecord(int directory, const std::string& name);
void DisarmRecord();

enum class InterruptedSave { NothingArmed, Undone, Completed, CouldNotComplete };

void BeginRenames();
// `allInPlace`: every file was renamed into place.
void EndRenames(bool allInPlace);
// The renames went neither forward nor back: the files and the record stay,
// for the next start, until the next BeginRenames.
void KeepForNextStart();

// Async-signal-safe.
InterruptedSave AbandonSaveFromSignal();

}  // namespace peltori
