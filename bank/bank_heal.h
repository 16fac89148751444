// Healing at start: a save that died halfway (killed, crashed, cut off by
// a power cut) is put right before the bank is loaded, under the writer's
// lock (BankLock), so that the bank is always one whole bank, the old one
// or the new one.
//
// What a save leaves when it dies (names: SaveFileNames in save_file_names.h)
// and what the start does with it, for each save's id:
// - both renames done, the old PELNAM's second name left: the save was
//   complete; the second name is removed, without a word;
// - between the renames: the new PELNAM (not the file of the second name)
//   beside the old PELDAT, with the new PELDAT's temporary and no PELNAM
//   temporary: the save is completed forward (the temporary renamed over
//   PELDAT), so the bank is the new one: Completed;
// - before the first rename (a PELNAM temporary, or the second name still
//   the same file as PELNAM): the temporaries and the second name are
//   removed, so the bank is the old one: Undone.
// A PELDAT temporary is taken forward only when it and PELNAM are the
// exact sizes of one save (PELNAM 100 bytes a material and 25, PELDAT 402
// a material); one that is not is a leftover and removed. Only this
// program's own name forms are touched, never another file, and of them
// only those this user may remove (in a shared directory with the sticky
// bit, another user's file is left alone). Each directory change is flushed
// to disk before the next. Every call goes through the run's BankPlace.
#pragma once

#include "bank/bank_files.h"
#include "bank/bank_place.h"
#include "recio/io_status.h"

namespace peltori {

enum class HealOutcome { Nothing, Completed, Undone };

// What healing would do now, without doing it (for a report).
HealOutcome FindInterruptedSave(const BankPlace& place);

// Whether any file of a save (a temporary or a second name, of this
// program's own name forms) stands beside the bank: through a save, its
// two renames included, they do; a reader that finds none after its reads
// read no save's halves.
bool SaveFilesBeside(const BankPlace& place);

// Heals. A rename or removal that fails gives a CannotReplace status that
// names the bank file concerned; the first change healing makes is the
// one rename forward, so when that fails both files are as they were.
// A heal is for the holder of the bank's lock alone: BankLock::heal().
IoStatus HealInterruptedSave(const BankPlace& place, HealOutcome& outcome);

}  // namespace peltori
