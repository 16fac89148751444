// Units: the three channels every record moves through.
//
//   ConsoleIn  (5)  the console, typed lines in       standard input
//   ConsoleOut (6)  the console, screen lines out     standard output
//   BankUnit   (8)  one data-bank file at a time      a disk file
//
// A unit is opened on the console or on one disk file (OpenUnit) and
// closed (CloseUnit); it counts the statements made on it for the failure
// report. The statements that move records through a unit (WriteRecords,
// ReadRecords) are in recio/record_statements.h, included here.
//
// On the console the first character of a record is its line movement: a
// record shows as a line end followed by the record without its first
// character, so the cursor stays right after the last character written and
// an answer is typed on the prompt's own line. Screen output is held until
// the console is next asked for typed input, a read that may wait for it
// (or until 16 KiB are held, or the close), so every prompt is on the screen
// before the program can wait for its answer; answers that have already
// come (a script's, through a pipe or a file) are taken without showing the
// screen between them. On disk a record is its
// characters followed by CR LF, written in blocks; the first write after an
// open cuts the file's old contents.
//
// On input a record is one line (LineReader). An end of input, once met, is
// met by every later read.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "recio/io_status.h"
#include "recio/line_reader.h"
#include "recio/record_statements.h"

namespace peltori {

enum class OpenStatus { Unknown, Old };
// What the file is opened for; a file opened for reading alone needs no
// permission to write it.
enum class OpenAction { ReadWrite, Read };
enum class CloseMode { Release, SyncToDisk };

// Bytes written in place at the end of one growing block: the output a
// unit has not yet handed to the system, which hands it on once `block`
// bytes are held.
class OutputBuffer {
 public:
  explicit OutputBuffer(size_t block) : block_(block) {}
  size_t block() const { return block_; }
  void setBlock(size_t block) { block_ = block; }
  // The end of the bytes held, with room for `bytes` more behind it.
  char* room(size_t bytes) {
    if (capacity_ - size_ < bytes) grow(bytes);
    return data_.get() + size_;
  }
  // The bytes held end at `end`, within the room last given.
  void endAt(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  void pushBack(char c) {
    char* at = room(1);
    *at = c;
    endAt(at + 1);
  }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer();

  std::string_view view() const { return {data_.get(), size_}; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear();

 private:
  void grow(size_t bytes);

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t block_;
};

// How much output a unit holds before it hands it on: a disk file is
// written in blocks of 64 KiB; the screen in pieces of 16 KiB, so that a
// long screen between two waits for an answer touches few pages.
inline constexpr size_t DiskBlock = 65536;
inline constexpr size_t ScreenBlock = 16384;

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
  // the console output unit whose screen lines are shown before the system
  // is asked for input.
  void bindConsole(int inFd, int outFd, Unit* flushFirst);
  // Binds the unit to an open disk file; the unit owns the descriptor from
  // this call on. `cutAtFirstWrite` is false for a file that was just created.
  void bindFile(std::string_view fileName, int fd, bool cutAtFirstWrite);

  // A status naming this unit.
  IoStatus status(IoFailure kind, long position = 0) const;

 private:
  // The statements of this layer reach the rest through UnitInternals
  // (recio/unit_internals.h).
  friend struct UnitInternals;
  friend IoStatus CloseUnit(Unit& unit, CloseMode mode);

  // The line reader's call before it waits for input: the screen shown.
  // Its failure is kept, and is the read's failure (status).
  static bool showScreenBeforeWaiting(void* self);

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
  OutputBuffer pending_{DiskBlock};  // output not yet handed to the system
  // Room for the record that a read statement takes, kept from one
  // statement to the next so that a record costs no allocation of its own.
  std::string record_;
  std::unique_ptr<LineReader> reader_;
  Unit* flushFirst_ = nullptr;
  // Why the screen could not be shown before a read: that read's failure,
  // and every later one's.
  IoStatus screenFailure_;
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

// Ends the unit's last screen line when its last operation was a write,
// writes what is buffered (and with SyncToDisk flushes it to the disk), and
// releases the file. Closing a closed unit does nothing.
IoStatus CloseUnit(Unit& unit, CloseMode mode = CloseMode::Release);

// Closes every open unit; returns the first failure, if any.
IoStatus CloseAllUnits(Units& units);

// After the end of input on a disk file: whether that end was a Ctrl-Z with
// anything but blanks, line ends, NUL bytes and further Ctrl-Z bytes after
// it (`found`). A failure when the rest could not be read.
IoStatus DataAfterEndMark(Unit& unit, bool& found);

// True while the screen's cursor stands after text written by the program
// (the console output unit has written since it was opened). Safe to read
// from a signal handler.
bool ConsoleCursorOnLine();

// For the interrupt handler, which ends the run as a close of the units
// would: writes the whole records the screen holds and has not yet handed
// to the system, once. Async-signal-safe: the held records are published
// at each record's end and withdrawn before they are handed on or their
// memory is given up, so the handler never sees half a change. A record
// the system was being handed when the signal came may be lost, never
// written twice.
void ShowHeldScreenFromSignal();

}  // namespace peltori
