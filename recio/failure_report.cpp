#include "recio/failure_report.h"

#include <unistd.h>

#include "recio/write_all.h"

namespace peltori {

UnitLine UnitLineOf(IoFailure kind) {
  switch (kind) {
    case IoFailure::EndOfInput:
    case IoFailure::InvalidCharacter:
    case IoFailure::ReadFailure:
    case IoFailure::WriteFailure: return UnitLine::RecordPosition;
    case IoFailure::CloseFailure:
    case IoFailure::CannotCreate:
    case IoFailure::FileNotFound:
    case IoFailure::CannotReplace:
    case IoFailure::NotRegularFile: return UnitLine::FileAndUnit;
    default: return UnitLine::None;
  }
}

std::string_view FailureText(IoFailure kind) {
  switch (kind) {
    case IoFailure::None: return "No failure";
    case IoFailure::EndOfInput: return "End of input encountered";
    case IoFailure::InvalidCharacter: return "Invalid character in numeric field";
    case IoFailure::ReadFailure: return "Read failure reported by the system";
    case IoFailure::WriteFailure: return "Write failure reported by the system (disk full?)";
    case IoFailure::CloseFailure: return "Close failure reported by the system";
    case IoFailure::CannotCreate: return "Cannot open or create the file";
    case IoFailure::FileNotFound: return "File not found";
    case IoFailure::TooManyFiles: return "Too many files open";
    case IoFailure::CannotReplace: return "Cannot put the new file in place of the old";
    case IoFailure::ArithmeticOverflow: return "Arithmetic overflow: number too large";
    case IoFailure::ArithmeticUnderflow: return "Arithmetic underflow: number too small";
    case IoFailure::InvalidOperation: return "Invalid arithmetic operation";
    case IoFailure::NotRegularFile: return "Not a regular file";
  }
  return "Unknown failure";
}

std::string FailureReportText(const IoStatus& status) {
  std::string text = "\r\n";
  text += FailureText(status.kind);
  switch (UnitLineOf(status.kind)) {
    case UnitLine::None: break;
    case UnitLine::FileAndUnit:
      text += ", File=" + status.file + ", Unit=" + std::to_string(status.unit);
      break;
    case UnitLine::RecordPosition:
      text += ",\r\n File=" + status.file + ", Unit=" + std::to_string(status.unit) +
              ", Record=" + std::to_string(status.record) +
              ", Position=" + std::to_string(status.position);
      break;
  }
  text += "\r\n in _MAIN\r\n";
  return text;
}

void FailureReport(Units& units, const IoStatus& status, RunEnd end) {
  CloseAllUnits(units);
  // Nothing is left to tell a failure of this write to.
  WriteAll(STDERR_FILENO, FailureReportText(status));
  EndRunThrough(end, ExitAfterFailure);
}

}  // namespace peltori
