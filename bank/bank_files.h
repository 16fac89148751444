// Loading and saving the data bank: PELNAM and PELDAT.
//
// PELNAM (the name file): one record per material, name in columns 1-23
// and comment in 24-98, closed by a terminator record of 23 blanks. A record
// whose 23 name columns are blank ends the bank, whatever follows it.
// PELDAT (the value file): one record per material, in the same order, of
// 40 exponent fields of 10 columns (.12346E+05). It has no terminator: the
// name file says how many of its records belong to the bank.
// Every record on disk ends with CR LF.
//
// Load reads both once at start; a name file that is missing is created
// empty. Save writes both once at Exit, each in full to a temporary beside
// it, flushed to disk, then renamed over PELNAM and then PELDAT: a failure
// before the renames leaves both old files as they were (see
// ReplacementSet; a save that died halfway is healed at the next start, see
// bank_heal.h).
//
// Both reach the files through the directories a BankPlace holds open for
// the run; the forms that take the file names open a place for the one call.
// Both read or write through `unit`, the bank unit, which they open on each
// file in turn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bank/data_bank.h"
#include "bank/load_observer.h"
#include "commit/replacement_set.h"
#include "place/bank_file_names.h"
#include "recio/io_status.h"
#include "recio/unit.h"

namespace peltori {

class BankPlace;

// Records of the name file that the load left unread.
struct LoadNotices {
  bool pastCapacity = false;    // more than BankCapacity materials
  bool afterBlankName = false;  // materials after a record with a blank name
  bool afterEndMark = false;    // more than filler after a Ctrl-Z that ended the file
};

// Fills `bank` (which must be empty) from the two files. Any failure other
// than the end of the name file is returned; the bank is then not to be used.
// `observer` hears what the load meets (see load_observer.h).
IoStatus LoadDataBank(Unit& unit, const BankPlace& place, DataBank& bank, LoadNotices& notices,
                      LoadObserver& observer);
IoStatus LoadDataBank(Unit& unit, const BankPlace& place, DataBank& bank, LoadNotices& notices);
IoStatus LoadDataBank(Unit& unit, const BankFileNames& names, DataBank& bank, LoadNotices& notices,
                      LoadObserver& observer);
IoStatus LoadDataBank(Unit& unit, const BankFileNames& names, DataBank& bank, LoadNotices& notices);

// The ten columns that a save writes into the value file for `value`:
// .12346E+05; a negative value with four digits, -.1235E+05; a value near the
// largest double as the largest one that reads back.
std::string ValueFieldText(double value);

// What a save has to tell besides its status. After a save that succeeded:
// a directory that could not be opened or flushed to disk (the files are
// in place, but a power cut could still undo their renames), and the
// second name of the old PELNAM, or the save's record, that could not be
// removed (the second name's failure keeps the record too, which the next
// start removes without a word). After a save that failed: whether it
// kept its record for the next start to complete it (PELNAM replaced,
// PELDAT not, and no way back).
struct SaveWarnings {
  bool directoryNotFlushed = false;
  std::vector<LeftFile> notRemoved;
  bool keptForNextStart = false;
};

// Writes `bank` to the two files. With no material the name file becomes the
// terminator alone and the value file is left as it was (created empty when
// missing).
IoStatus SaveDataBank(Unit& unit, const BankPlace& place, const DataBank& bank,
                      SaveWarnings* warnings = nullptr);
IoStatus SaveDataBank(Unit& unit, const BankFileNames& names, const DataBank& bank,
                      SaveWarnings* warnings = nullptr);

}  // namespace peltori
