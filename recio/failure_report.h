// FailureReport: how a failure that nobody handles ends the program.
//
// The units are closed first (buffered data written, the screen's last line
// ended), then standard error receives, with CR LF line ends:
//
//   CR LF <text of the failure>
//     [ ", File=" name ", Unit=" n ]                                  file and unit
//     [ "," CR LF " File=" name ", Unit=" n ", Record=" r ", Position=" p ]  reads, writes
//   CR LF " in _MAIN" CR LF
//
// and the run ends with exit status 4 through `end` (the program's RunEnd:
// EndRun but in tests).
#pragma once

#include <string>
#include <string_view>

#include "recio/end_run.h"
#include "recio/exit_status.h"
#include "recio/io_status.h"
#include "recio/unit.h"

namespace peltori {

// The text of each kind of failure, one per kind.
std::string_view FailureText(IoFailure kind);

// What the failure report shows of the failing unit.
enum class UnitLine {
  None,            // arithmetic failures and too many files: no unit line
  FileAndUnit,     // open, create, close and replace failures
  RecordPosition,  // reads and writes: record count and position as well
};

UnitLine UnitLineOf(IoFailure kind);

// The bytes the report writes to standard error for `status`.
std::string FailureReportText(const IoStatus& status);

[[noreturn]] void FailureReport(Units& units, const IoStatus& status, RunEnd end);

}  // namespace peltori
