// The lines both programs say of the bank, its lock and its save, composed
// here once from what the layers below tell (a lock's outcome, a heal's
// report, why a bank cannot be saved, what a save left): the programs put
// them on the screen or on standard error, the layers below show nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bank/bank_files.h"
#include "bank/bank_lock.h"
#include "bank/bank_savable.h"
#include "commit/bank_heal.h"
#include "place/bank_file_names.h"
#include "place/bank_place.h"

namespace peltori {

// Why a Refused lock was refused: "PELNAM.lock is not a regular file",
// "PELNAM.lock cannot be opened" or "PELNAM.lock cannot be locked".
std::string LockProblemText(const BankPlace& place, BankLock::Problem problem);

// " (process N)" for a holder the system names, nothing otherwise.
std::string HolderText(long holder);

// The line on standard error, for `program` ("peltori"), of a run that goes
// on without the lock because the file system offers none.
std::string NoLocksWarning(std::string_view program, const BankFileNames& names);

// Why an interrupted save cannot be put right and how to go on, for the
// programs' lines: "PELNAM was changed since; CONSEQUENCE (remove
// DIR/PELNAM.<id>.save to keep the bank as it is)", the record named in
// the real PELNAM's directory.
std::string CannotPutRightText(const BankPlace& place, const HealReport& report,
                               std::string_view consequence);

// The file `report.foreignFile` as messages name it: DIR/NAME, DIR the
// directory as the user gave it, or that of the real PELDAT when it is in
// another one.
std::string ForeignFileForMessages(const BankPlace& place, const HealReport& report);

// The reason in words, for the programs' lines: "its file system is
// read-only", "you may not write the directory of PELNAM", ...
std::string UnsavableText(const BankPlace& place, const SaveHindrance& hindrance);

// The warning's line on standard error, for `program` ("peltori").
std::string DirectoryNotFlushedWarning(std::string_view program);

// The lines of the files a save that succeeded could not remove, for
// `program`: "peltori: the data bank was saved, but DIR/PELNAM.<id>.old
// could not be removed: REASON", one a file.
std::string NotRemovedWarnings(std::string_view program, const BankPlace& place,
                               const std::vector<LeftFile>& files);

}  // namespace peltori
