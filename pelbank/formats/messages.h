// Messages: what pelbank reports about a file, one line each, in the form
//
//   FILE:LINE:COLUMN: warning: what
//   FILE:LINE:COLUMN: error: what
//
// LINE and COLUMN count from 1; a line of PELNAM or PELDAT is one record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bank/data_bank.h"
#include "pelbank/formats/result.h"
#include "recio/io_status.h"

namespace peltori::pelbank {

enum class Severity { Warning, Error };

// What a finding tells, where a command keeps or drops findings by it.
enum class FindingKind {
  Other,
  NameFileMissing,  // a missing PELNAM, which peltori's start would create empty
};

struct Finding {
  Severity severity = Severity::Error;
  std::string file;  // as the user names it: "PELNAM", "bank/PELDAT", "table.csv"
  TextPosition at;   // line 0: a finding of the file (or directory) as a whole, no place
  std::string what;
  FindingKind kind = FindingKind::Other;
};

std::string FormatFinding(const Finding& finding);
// One line each, in the given order.
std::string FormatFindings(const std::vector<Finding>& findings);
bool HasErrors(const std::vector<Finding>& findings);

// The system's reason for a failure (strerror of its errno), or, for one
// that no call gave, the failure's own text.
std::string ReasonOf(const IoStatus& status);
// The failure's text and, where a call gave it, the system's reason: "Cannot
// put the new file in place of the old: No space left on device".
std::string FailureWithReason(const IoStatus& status);

// `text` without the blanks that pad it to its width.
std::string_view WithoutPadding(std::string_view text);

// A name or comment as a message shows it: in double quotes, without the
// blanks that pad it to its width, with a quote, a backslash and every
// control byte written as \", \\ and \xNN (EscapedText).
std::string Quoted(std::string_view text);
// The same with every byte of `text`, blanks at its ends included.
std::string QuotedWhole(std::string_view text);

// `material 3 "PINE"`, for messages.
std::string MaterialWords(const DataBank& bank, int number);

// A text as a Fortran input file gives it, for messages: in apostrophes,
// an apostrophe inside doubled, every control byte written as \xNN.
std::string Apostrophed(std::string_view text);

}  // namespace peltori::pelbank
