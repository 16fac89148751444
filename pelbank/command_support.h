// What the commands share: the bank's directory as they name and enter it,
// and the load's findings that matter to a command that uses the bank.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pelbank/bank_access.h"
#include "pelbank/messages.h"

namespace peltori::pelbank {

// The prefix that names the files of the directory in messages: "DIR/", or
// nothing for the current directory; the name as EscapedText writes it.
std::string FilePrefix(const std::optional<std::string>& directory);

// The directory as the bank takes it: empty for the current one.
std::string BankDirectory(const std::optional<std::string>& directory);

// Why the directory cannot be used, as a line for standard error; nothing
// when it can (the current directory always can).
std::optional<std::string> DirectoryProblem(const std::optional<std::string>& directory);

// The load's findings without the warning of a missing PELNAM, which to a
// command that uses the bank is simply an empty bank (but for a PELNAM that
// no save could create).
std::vector<Finding> BankFindings(const LoadedBank& loaded, const std::string& prefix);

// The bank of a directory for a command that only reads it (export, diff),
// as a reader takes it: no lock, and never the names of one save with the
// values of another (LoadBank). False, with the reason added to `err`, when
// the directory cannot be entered, saves keep coming between the reads, it
// holds no PELNAM (which is no bank, not an empty one), or the bank would
// not load (its errors in check's words). The load's warnings are added to
// `err` all the same. With `surveyFiles` the files are surveyed as check
// surveys them (LoadBank).
bool LoadForReading(const std::optional<std::string>& directory, LoadedBank& loaded,
                    std::string& err, bool surveyFiles = false);

}  // namespace peltori::pelbank
