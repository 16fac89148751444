// The failure reports the programs write on standard error, as the tests
// expect them: the failure's text, the unit line (record and position, file
// and unit, or none), and the closing " in _MAIN", each record ended by CR LF.
#pragma once

#include <string>
#include <string_view>

#include "recio/failure_report.h"
#include "recio/io_status.h"

namespace peltori::testing {

// The report of a failure whose unit line shows the record and position.
inline std::string ReportAt(IoFailure kind, std::string_view file, int unit, long record,
                            long position) {
  return "\r\n" + std::string(FailureText(kind)) + ",\r\n File=" + std::string(file) +
         ", Unit=" + std::to_string(unit) + ", Record=" + std::to_string(record) +
         ", Position=" + std::to_string(position) + "\r\n in _MAIN\r\n";
}

// The report of a failure whose unit line shows the file and unit only.
inline std::string ReportOn(IoFailure kind, std::string_view file, int unit) {
  return "\r\n" + std::string(FailureText(kind)) + ", File=" + std::string(file) +
         ", Unit=" + std::to_string(unit) + "\r\n in _MAIN\r\n";
}

// The report of a failure with no unit line (arithmetic).
inline std::string ReportWithoutUnit(IoFailure kind) {
  return "\r\n" + std::string(FailureText(kind)) + "\r\n in _MAIN\r\n";
}

// The end of input on the console (File=CON, Unit=5) at read statement
// `record`.
inline std::string EndOfInputReport(long record) {
  return ReportAt(IoFailure::EndOfInput, "CON", 5, record, 0);
}

}  // namespace peltori::testing
