// The bank of one directory, loaded as peltori loads it, for a command.
//
// The load is the bank's own (LoadDataBank), with an observer that takes
// down what it meets: the same reads of the same records as peltori's
// start, but no missing file is created, and the records that the load
// would leave unread or stop at are all found.
#pragma once

#include <string>
#include <vector>

#include "bank/bank_files.h"
#include "bank/data_bank.h"
#include "pelbank/file_survey.h"
#include "pelbank/formats/messages.h"
#include "place/bank_place.h"

namespace peltori::pelbank {

// A material record that the load leaves unread.
struct UnreadName {
  long record = 0;  // its line in the name file
  MaterialName name;
  bool pastCapacity = false;  // true: after the 50th material; false: after a blank name
};

// What the load met beyond the bank it loaded.
struct LoadDetail {
  bool nameFileMissing = false;
  bool nameLinkIntoMissingDirectory = false;  // missing, and a link no create can follow
  bool valueFileMissing = false;
  long blankNameRecord = 0;                 // the blank-name record that ended the bank, 0 if none
  std::vector<UnreadName> unreadNames;      // every material record the load left unread
  std::vector<ValueFailure> valueFailures;  // every value record that would stop the load
  long unreadValueRecords = 0;              // value records after the last material's
};

struct LoadedBank {
  DataBank bank;
  LoadNotices notices;
  LoadDetail detail;
  IoStatus status;   // success, or the failure that would stop peltori's load
  FileSurvey names;  // PELNAM and PELDAT as they stand on disk, where surveyed
  FileSurvey values;
};

// Loads PELNAM and PELDAT of `place`; with `surveyFiles`, surveys both
// files as well. The files are read again when a save put new ones in place
// while they were read (ReadWithoutASaveBetween); false when that went on
// try after try (BeingSaved), and `loaded` is then not to be used. The
// second form opens the place of `directory` (empty: the current one).
bool LoadBank(LoadedBank& loaded, const BankPlace& place, bool surveyFiles = false);
bool LoadBank(LoadedBank& loaded, const std::string& directory, bool surveyFiles = false);

inline constexpr const char* BeingSaved = "pelbank: the data bank is being saved; try again\n";

// What the load found: an error for each record that would stop peltori's
// load (or for the failure that did, when it is no record's), a warning for
// each record it would leave unread, and a warning when PELNAM is missing
// (an error when it is a link into a missing directory: peltori's start
// cannot create it).
// File names in the findings begin with `prefix` (the directory given).
std::vector<Finding> LoadFindings(const LoadedBank& loaded, const std::string& prefix);

// Where the first material record stands that peltori would not load and
// a save would lose: false when there is none.
bool FirstUnloadedMaterial(const LoadedBank& loaded, TextPosition& at);

// The files of the bank, as their names stand in the bank's settings.
std::string NameFileName();
std::string ValueFileName();

}  // namespace peltori::pelbank
