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
// been renamed into place.
//
// AbandonSaveFromSignal leaves the files on disk as one whole bank: before
// the first rename it removes the temporaries; after it, it finishes the
// later renames (or, when they fail, puts the kept original back).
#pragma once

#include <string>

namespace peltori {

// A slot for one replaced file, -1 when none is free or a name is too long.
int ArmReplacement(int directory, const std::string& temporary, const std::string& target);
void DisarmReplacement(int slot);

// The second name of the old first file; false when a name is too long.
bool ArmKeptOriginal(int directory, const std::string& secondName, const std::string& target);
void DisarmKeptOriginal();
// While the second name is being renamed back over the new file.
void MarkRestoring(bool restoring);

void BeginRenames();
void EndRenames();

// Async-signal-safe.
void AbandonSaveFromSignal();

}  // namespace peltori
