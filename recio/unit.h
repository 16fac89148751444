// Units: the three channels every record moves through, and the statements
// that move records.
//
//   ConsoleIn  (5)  the console, typed lines in       standard input
//   ConsoleOut (6)  the console, screen lines out     standard output
//   BankUnit   (8)  one data-bank file at a time      a disk file
//
// Each statement (one WriteRecords or ReadRecords call) starts a new record
// and returns an IoStatus; the unit counts its statements for the failure
// report.
//
// On the console the first character of a record is its line movement: a
// record shows as a line end followed by the record without its first
// character, so the cursor stays right after the last character written and
// an answer is typed on the prompt's own line. Screen output is held until
// the next read from the console (or the close), so every prompt is on the
// screen before the program waits for its answer. On disk a record is its
// characters followed by CR LF, written in blocks; the first write after an
// open cuts the file's old contents.
//
// On input a record is one line (LineReader); columns past the end of the
// line read as blanks, and the rest of the line is dropped at the end of
// every statement. An end of input, once met, is met by every later read.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "recio/io_status.h"
#include "recio/line_reader.h"
#include "recio/record_format.h"

namespace peltori {

// One value handed to an output field.
struct Item {
  enum class Kind { Chars, Integer, Real };
  Kind kind;
  std::string_view chars;
  std::int32_t integer = 0;
  double real = 0;

  Item(std::string_view text) : kind(Kind::Chars), chars(text) {}
  Item(const char* text) : kind(Kind::Chars), chars(text) {}
  Item(std::int32_t value) : kind(Kind::Integer), integer(value) {}
  Item(double value) : kind(Kind::Real), real(value) {}
};

// One place an input field stores into.
struct Destination {
  enum class Kind { Chars, Integer, Real };
  Kind kind;
  std::span<char> chars;
  std::int32_t* integer = nullptr;
  double* real = nullptr;

  Destination(std::span<char> text) : kind(Kind::Chars), chars(text) {}
  Destination(std::int32_t* value) : kind(Kind::Integer), integer(value) {}
  Destination(double* value) : kind(Kind::Real), real(value) {}
};

enum class OpenStatus { Unknown, Old };
// What the file is opened for; a file opened for reading alone needs no
// permission to write it.
enum class OpenAction { ReadWrite, Read };
enum class CloseMode { Release, SyncToDisk };

class Unit {
 public:
  static constexpr int ConsoleInNumber = 5;
  static constexpr int ConsoleOutNumber = 6;
  static constexpr int BankUnitNumber = 8;

  explicit Unit(int number) : number_(number) {}
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  ~Unit();

  int number() const { return number_; }
  const std::string& fileName() const { return fileName_; }
  bool isOpen() const { return open_; }
  bool isConsole() const { return console_; }
  long recordCount() const { return records_; }
  bool lastWasWrite() const { return lastWasWrite_; }
  bool endOfInputSeen() const { return endOfInput_; }

  // Binds the unit to the console on the given descriptors. `flushFirst` is
  // the console output unit whose screen lines are shown before each read.
  void bindConsole(int inFd, int outFd, Unit* flushFirst);
  // Binds the unit to an open disk file; the unit owns the descriptor from
  // now on. `cutAtFirstWrite` is false for a file that was just created.
  void bindFile(std::string_view fileName, int fd, bool cutAtFirstWrite);

  // A status naming this unit.
  IoStatus status(IoFailure kind, long position = 0) const;

 private:
  // The statements of this layer reach the rest through UnitInternals
  // (recio/unit_internals.h).
  friend struct UnitInternals;
  friend IoStatus CloseUnit(Unit& unit, CloseMode mode);

  int number_;
  std::string fileName_;
  bool open_ = false;
  bool console_ = false;
  int inFd_ = -1;
  int outFd_ = -1;
  bool ownsFd_ = false;
  bool cutPending_ = false;
  bool lastWasWrite_ = false;
  bool endOfInput_ = false;
  long records_ = 0;
  std::string pending_;  // output not yet handed to the system
  // Room for the record that a statement builds or takes, kept from one
  // statement to the next so that a record costs no allocation of its own.
  std::string record_;
  std::unique_ptr<LineReader> reader_;
  Unit* flushFirst_ = nullptr;
};

// The three units of the program.
struct Units {
  Unit consoleIn{Unit::ConsoleInNumber};
  Unit consoleOut{Unit::ConsoleOutNumber};
  Unit bank{Unit::BankUnitNumber};
};

// The file name held in a blank-padded name variable: leading blanks
// skipped, ending before the next blank ("  PELNAM    " names PELNAM).
std::string_view UnitFileName(std::string_view name);

// Opens `unit` on the file named by `name`: leading blanks are skipped and
// the name ends before the next blank. "CON" (in any case) is the console.
// Without a status a missing file is created empty at once; with Old it is
// a FileNotFound failure. A file that is no regular file (a device, a FIFO,
// a directory) is a NotRegularFile failure, and the open never waits. A file named by a relative
// name is looked for in `directory` when one is given (else in the current directory); failure
// reports name the file by its name alone.
IoStatus OpenUnit(Units& units, Unit& unit, std::string_view name, OpenStatus status,
                  std::string_view directory = {}, OpenAction action = OpenAction::ReadWrite);

// The flags of OpenUnit's open of a disk file.
int OpenFlags(OpenStatus status, OpenAction action);

// What OpenUnit makes of an open of a disk file that the caller made itself
// with OpenFlags (`fd`, or -1 and the open's `openErrno`), for the file
// named `fileName` in reports: OpenUnit's status, and on success the unit
// bound to the file, which then owns the descriptor.
IoStatus BindOpenedFile(Unit& unit, std::string_view fileName, int fd, int openErrno,
                        OpenStatus status);

// A file that OpenUnit would refuse as no regular file (a device, a FIFO,
// a directory, or a link to one), found without opening it: a failure of
// kind NotRegularFile naming the file, as OpenUnit gives it for `unit`.
// A missing file, or one that cannot be looked at, is no failure here.
IoStatus RegularOrMissing(const Unit& unit, std::string_view name, std::string_view directory);

// The path of the file `fileName` in `directory`: the name itself for no
// directory or an absolute name.
std::string PathInDirectory(std::string_view directory, std::string_view fileName);

// Ends the unit's last screen line when its last operation was a write,
// writes what is buffered (and with SyncToDisk flushes it to the disk), and
// releases the file. Closing a closed unit does nothing.
IoStatus CloseUnit(Unit& unit, CloseMode mode = CloseMode::Release);

// Closes every open unit; returns the first failure, if any.
IoStatus CloseAllUnits(Units& units);

IoStatus WriteRecords(Unit& unit, const RecordFormat& format, std::span<const Item> items);
inline IoStatus WriteRecords(Unit& unit, const RecordFormat& format,
                             std::initializer_list<Item> items = {}) {
  return WriteRecords(unit, format, std::span<const Item>(items.begin(), items.size()));
}

IoStatus ReadRecords(Unit& unit, const RecordFormat& format,
                     std::span<const Destination> destinations);
inline IoStatus ReadRecords(Unit& unit, const RecordFormat& format,
                            std::initializer_list<Destination> destinations) {
  return ReadRecords(unit, format,
                     std::span<const Destination>(destinations.begin(), destinations.size()));
}

// After the end of input on a disk file: whether that end was a Ctrl-Z with
// anything but blanks, line ends, NUL bytes and further Ctrl-Z bytes after
// it (`found`). A failure when the rest could not be read.
IoStatus DataAfterEndMark(Unit& unit, bool& found);

// True while the screen's cursor stands after text written by the program
// (the console output unit has written since it was opened). Safe to read
// from a signal handler.
bool ConsoleCursorOnLine();

}  // namespace peltori
