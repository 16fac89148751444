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
// before the renames leaves both old files as they were.
#pragma once

#include <string>
#include <vector>

#include "bank/data_bank.h"
#include "recio/io_status.h"
#include "recio/unit.h"

namespace peltori {

// The two file names, blank-padded variables as the program holds them,
// and the directory that holds them (empty: the current one). Failure
// reports name the files by their names alone.
struct BankFileNames {
  FixedText<20> nameFile{"PELNAM"};
  FixedText<20> valueFile{"PELDAT"};
  std::string directory;
};

// Records of the name file that the load left unread.
struct LoadNotices {
  bool pastCapacity = false;    // more than BankCapacity materials
  bool afterBlankName = false;  // materials after a record with a blank name
};

// Fills `bank` (which must be empty) from the two files. Any failure other
// than the end of the name file is returned; the bank is then not to be used.
IoStatus LoadDataBank(Units& units, const BankFileNames& names, DataBank& bank,
                      LoadNotices& notices);

// What a load can tell of each record of the two files, for a report on
// them rather than for the dialogue. Records are numbered as the unit counts
// its statements: record n is line n of its file.
struct UnreadName {
  long record = 0;  // its line in the name file
  MaterialName name;
  bool pastCapacity = false;  // true: after the 50th material; false: after a blank name
};

struct ValueFailure {
  IoStatus status;  // names the file, the record and the position, as the load meets it
  int item = 0;     // the value item (1 to 40) whose field failed; 0 for a missing record
  long column = 0;  // the first column of that field; 1 for a missing record
};

struct LoadDetail {
  bool nameFileMissing = false;
  bool valueFileMissing = false;
  long blankNameRecord = 0;                 // the blank-name record that ended the bank, 0 if none
  std::vector<UnreadName> unreadNames;      // every material record the load left unread
  std::vector<ValueFailure> valueFailures;  // every value record that would stop the load
  long unreadValueRecords = 0;              // value records after the last material's
};

// Loads as LoadDataBank does, with the same reads of the same records, but
// for a report: a missing file is told in `detail` and never created; the
// name file is read on to its end to list each material left unread; and
// after a value record that fails, reading goes on with the next one, so
// that one call finds every record that would stop the load. It returns the
// first failure, the one LoadDataBank would return; a missing value file
// behind a bank with materials gives what the load meets once it has created
// the file empty: the end of input at its first record. `notices` come out
// as LoadDataBank sets them.
IoStatus InspectDataBank(Units& units, const BankFileNames& names, DataBank& bank,
                         LoadNotices& notices, LoadDetail& detail);

// The ten columns that a save writes into the value file for `value`:
// .12346E+05; a negative value with four digits, -.1235E+05; a value near the
// largest double as the largest one that reads back.
std::string ValueFieldText(double value);

// Writes `bank` to the two files. With no material the name file becomes the
// terminator alone and the value file is left as it was (created empty when
// missing).
IoStatus SaveDataBank(Units& units, const BankFileNames& names, const DataBank& bank);

}  // namespace peltori
