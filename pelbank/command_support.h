// What the commands share: the bank's directory as they name and enter it,
// and the load's findings that matter to a command that uses the bank.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pelbank/bank_access.h"
#include "pelbank/formats/messages.h"
#include "pelbank/formats/result.h"
#include "recio/io_status.h"

namespace peltori::pelbank {

// The prefix that names the files of the directory in messages: "DIR/", or
// nothing for the current directory; the name as EscapedText writes it.
std::string FilePrefix(const std::optional<std::string>& directory);

// The directory as the bank takes it: empty for the current one.
std::string BankDirectory(const std::optional<std::string>& directory);

// Whether the directory can be used (the current directory always can);
// the problem's words a line for standard error, at the directory.
Checked<> CheckDirectory(const std::optional<std::string>& directory);

// What a directory that cannot be listed means to a reader.
inline constexpr const char* UnlistableText =
    "the directory cannot be listed; an interrupted save in it could not be found";

// The warning of a reader in a directory that cannot be listed, as a line
// for standard error: "pelbank: DIR: warning: the directory cannot be
// listed; an interrupted save in it could not be found"; nothing where it
// can be listed.
std::string UnlistableWarning(const std::optional<std::string>& directory);

// The load's findings without the warning of a missing PELNAM, which to a
// command that uses the bank is simply an empty bank (but for a PELNAM that
// no save could create).
std::vector<Finding> BankFindings(const LoadedBank& loaded, const std::string& prefix);

// The bank of a directory for a command that only reads it (export, diff,
// report), as a reader takes it: no lock, and never the names of one save
// with the values of another (LoadBank), with the load's warnings as lines
// for standard error. The problem, when the directory cannot be entered,
// saves keep coming between the reads, it holds no PELNAM (which is no bank,
// not an empty one), or the bank would not load (its errors in check's
// words): its words the lines for standard error, the load's warnings among
// them, at the directory. With `surveyFiles` the files are surveyed as check
// surveys them (LoadBank).
struct ReadBank {
  LoadedBank loaded;
  std::string warnings;
};
Checked<ReadBank> LoadForReading(const std::optional<std::string>& directory,
                                 bool surveyFiles = false);

}  // namespace peltori::pelbank
