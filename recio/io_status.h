// IoStatus: the outcome of one statement on a unit.
//
// Every read, write, open and close returns one. Zero is success, the
// end-of-input kind is negative and every failure is positive, so a caller
// can test `ok()`, `endOfInput()` or `failed()` without knowing the kinds.
// A status that ends the program carries what the failure report shows of
// the unit: its file name, its number, its record count and the position in
// the record where the failure was found, and the system's reason for a
// failed call (its errno; 0 when no call failed, as for a number that is no
// number), which pelbank's lines name and the failure report leaves out.
#pragma once

#include <string>

namespace peltori {

enum class IoFailure : int {
  None = 0,
  EndOfInput = -1,
  InvalidCharacter = 1,      // a numeric field holds something that is no number
  ReadFailure = 2,           // the system refused a read
  WriteFailure = 3,          // the system refused a write or a flush to disk
  CloseFailure = 4,          // the system refused a close
  CannotCreate = 5,          // a file could not be opened or created
  FileNotFound = 6,          // an existing file was required and is missing
  TooManyFiles = 7,          // no descriptor left for one more file
  CannotReplace = 8,         // a finished file could not be put in place
  ArithmeticOverflow = 9,    // a number too large for its destination
  ArithmeticUnderflow = 10,  // a number not zero but too small for a double
  InvalidOperation = 11,     // an arithmetic operation without a result
  NotRegularFile = 12,       // a device, a FIFO, a directory where a file was meant
};

struct IoStatus {
  IoFailure kind = IoFailure::None;
  std::string file;   // the file name the unit was opened with ("CON", "PELNAM")
  int unit = 0;       // the unit number (5, 6 or 8)
  long record = 0;    // statements on the unit since it was opened
  long position = 0;  // characters of the record taken when the failure was found
  int field = 0;      // a read that failed in a field: that field's destination, from 1
  int error = 0;      // the errno of the call that failed; 0 when none did

  static IoStatus success() { return {}; }
  int code() const { return static_cast<int>(kind); }
  bool ok() const { return kind == IoFailure::None; }
  bool endOfInput() const { return kind == IoFailure::EndOfInput; }
  bool failed() const { return code() > 0; }
};

}  // namespace peltori
