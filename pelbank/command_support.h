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

}  // namespace peltori::pelbank
