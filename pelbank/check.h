// pelbank check: what peltori would make of the bank of a directory.
//
// Errors: each record that would stop peltori's load (a PELDAT record that
// is missing, a field that is not a number, a value beyond the range of a
// double) and any other failure of the load. Warnings: each material
// record that the load would leave unread (after a blank name, past the
// 50th), each PELDAT record after the last material's, a missing PELNAM
// (an error when it is a link into a missing directory, which peltori's
// start cannot create), the first control byte of each name and comment,
// each negative value (peltori refuses them at its prompts), each value
// that breaks a physical rule (physical_rules.h), each
// material with the name of an earlier one, a Ctrl-Z that hides materials,
// and what a save would lose of the files as they stand: a UTF-8
// byte-order mark before the first name, the columns of a PELNAM record
// past the 98th, the columns that a short PELDAT record lacks and a value
// field that its line end cuts.
#pragma once

#include <string>
#include <vector>

#include "pelbank/bank_access.h"
#include "pelbank/formats/messages.h"
#include "recio/exit_status.h"

namespace peltori::pelbank {

// The findings in file order (PELNAM, then PELDAT), each file by line.
std::vector<Finding> CheckBank(const LoadedBank& loaded, const std::string& prefix);

int CheckStatus(const std::vector<Finding>& findings);

}  // namespace peltori::pelbank
