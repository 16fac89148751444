// UnitInternals: what the statements of the record layer (WriteRecords,
// ReadRecords, the free-form reader, CloseUnit) do to a unit, and nothing
// outside this layer may: begin a statement, reach the unit's lines, hand a
// record to the screen or the file, write out what is buffered.
//
// Not part of the layer's interface: only recio/ and its tests include it.
#pragma once

#include <string>
#include <string_view>

#include "recio/io_status.h"
#include "recio/line_reader.h"
#include "recio/unit.h"

namespace peltori {

struct UnitInternals {
  // One read statement begins: the statement counted, a lasting end of
  // input reported. (The screen is brought up to date by the line reader,
  // before it asks the system for input.)
  static IoStatus beginReadStatement(Unit& unit);
  static LineReader& lines(Unit& unit) { return *unit.reader_; }
  // The input has ended: every later read statement meets its end again.
  static void noteEndOfInput(Unit& unit) { unit.endOfInput_ = true; }

  // One write statement begins: counted, and the unit's last operation is
  // a write.
  static void beginWriteStatement(Unit& unit);
  // The unit's output, into which a write statement lays out its records
  // in place.
  static OutputBuffer& output(Unit& unit) { return unit.pending_; }
  // The most characters that ending a record adds to it.
  static constexpr size_t RecordEndRoom = 2;
  // One whole record, laid out in the output from `start` to `end`, with
  // RecordEndRoom more behind it: on the screen its first character becomes
  // a line end (an empty record is one), on disk CR LF follows it. The
  // output is handed to the system a block at a time: false when the
  // system refused it (flushOutput's failure).
  static bool endRecord(Unit& unit, char* start, char* end);
  // Hands what is buffered to the system.
  static IoStatus flushOutput(Unit& unit);

  // The unit's room for the record a read statement takes.
  static std::string& recordBuffer(Unit& unit) { return unit.record_; }
};

}  // namespace peltori
