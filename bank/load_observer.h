// LoadObserver: what the load of the data bank meets on its way through the
// two files, told to a caller that reports on them.
//
// The load itself follows the program's rules whatever the observer says;
// the observer only hears what it meets and, at the few points where a
// report needs more than the program does, asks for it: that a missing file
// be left missing rather than created, that the value file be read on past
// a record that stops the load and to its end.
// Every method's default does nothing and asks for nothing, which is the
// program's own load. Records are numbered as the unit counts its
// statements: record n is line n of its file.
#pragma once

#include "bank/data_bank.h"
#include "place/bank_file_names.h"
#include "recio/io_status.h"

namespace peltori {

// A value record that stops the load.
struct ValueFailure {
  IoStatus status;  // names the file, the record and the position, as the load meets it
  int item = 0;     // the value item (1 to 40) whose field failed; 0 for a missing record
  long column = 0;  // the first column of that field; 1 for a missing record
};

class LoadObserver {
 public:
  virtual ~LoadObserver() = default;

  // True: a missing file is told (fileMissing) and left missing; the load
  // then goes on as if it had created the file empty.
  virtual bool leavesMissingFiles() const { return false; }
  virtual void fileMissing(BankFile) {}

  // The blank-name record that ended the bank.
  virtual void blankName(long /*record*/) {}

  // A material record that the load leaves unread: past the 50th material
  // (`pastCapacity`), or after a blank name.
  virtual void unreadName(long /*record*/, const MaterialName& /*name*/, bool /*pastCapacity*/) {}

  // A value record that stops the load. True: read on with the next record
  // (after an end of input or a read failure nothing more can be read).
  virtual bool valueFailure(const ValueFailure&) { return false; }

  // True: count the value records after the last material's (unreadValues).
  virtual bool countsUnreadValues() const { return false; }
  virtual void unreadValues(long /*records*/) {}
};

}  // namespace peltori
