// LineReader: the records of an input stream, one character at a time.
//
// A record is the characters of one line. A line ends at CR LF, at a lone
// LF or at a lone CR; the line end is not part of the record. A byte 26
// (Ctrl-Z) ends the input where it stands: the characters before it form
// the last record. Data that end without a line end form a last record too.
// Once the input is exhausted every later record start reports the end of
// input again.
//
// Memory is bounded whatever the length of a line: the reader holds one
// block of the stream, and the caller keeps only the characters it takes;
// `dropRest` streams past the remainder of a line.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <memory>
#include <string>

#include "recio/io_status.h"

namespace peltori {

// What a reader calls before it asks the system for more bytes, a read that
// may wait for them (a console waits for the next typed line): false stops
// the read as the system's refusal would (ReadError, ReadFailure), and the
// system is not asked. None by default.
struct BeforeWaiting {
  bool (*call)(void* context) = nullptr;
  void* context = nullptr;
};

class LineReader {
 public:
  static constexpr int EndOfRecord = -1;
  static constexpr int ReadError = -2;

  static constexpr size_t DefaultBlockSize = 65536;

  explicit LineReader(int fd, size_t blockSize = DefaultBlockSize,
                      BeforeWaiting beforeWaiting = {});

  // Begins the next record. EndOfInput when no line is left, ReadFailure
  // when the system refused the read; None otherwise.
  IoFailure startRecord();

  // The next character of the current record (0 to 255), EndOfRecord when
  // the record has no more, ReadError when the system refused the read.
  int next();

  // Appends to `into` the next characters of the current record, `count` of
  // them or fewer when the record ends first: what `count` calls of next()
  // would give. ReadFailure when the system refused the read.
  IoFailure take(std::string& into, size_t count);

  // Passes over the rest of the current record and its line end.
  // ReadFailure when the system refused the read.
  IoFailure dropRest();

  // Stops reading where the records taken so far end, so that the stream
  // can be written from there: a LF still owed to the CR that ended the last
  // record is passed over, and the bytes read ahead of that point are
  // forgotten. `readAhead` tells how many there were; the stream's own
  // position is that far past the end of the records. ReadFailure when the
  // system refused the read of the owed LF.
  IoFailure stopReading(size_t& readAhead);

  // True while a record is started and its line end not yet reached.
  bool inRecord() const { return inRecord_; }
  bool exhausted() const { return exhausted_; }

  // True once the input has ended at a Ctrl-Z.
  bool endedAtMark() const { return endedAtMark_; }
  // After an end at a Ctrl-Z: whether anything but blanks, line ends, NUL
  // bytes and further Ctrl-Z bytes follows it (`found`), read on to the end
  // of the stream. ReadFailure when the system refused the read.
  IoFailure dataAfterMark(bool& found);

 private:
  // The next byte of the stream, or -1 at its end (or at a Ctrl-Z), or
  // ReadError.
  int nextByte();
  // How many of the block's next bytes, at most `limit`, are plain
  // characters of the record (no CR, LF or Ctrl-Z): what next() would give
  // one by one, taken at once.
  size_t plainRun(size_t limit);
  // take() and dropRest() in one: appends up to `count` characters of the
  // record to `into`, or passes over them when it is null.
  IoFailure pass(std::string* into, size_t count);
  // The system's next block of the stream into block_, after the call
  // before waiting: its size, 0 at the end of the stream, -1 when refused.
  ssize_t readBlock();

  int fd_;
  BeforeWaiting beforeWaiting_;
  // Made at the first read, and left unset until a read fills it: a unit
  // opened only for writing holds none, and touches no page of it.
  std::unique_ptr<unsigned char[]> block_;
  size_t blockSize_;
  size_t begin_ = 0;
  size_t end_ = 0;
  // The block's bytes from begin_ up to plainEnd_ are plain characters, and
  // a stop (CR, LF, Ctrl-Z) or the block's end follows them; not known
  // when plainEnd_ is not past begin_.
  size_t plainEnd_ = 0;
  bool inRecord_ = false;
  bool exhausted_ = false;     // the stream has ended: no more bytes
  bool skipLineFeed_ = false;  // a CR ended the last record: a LF right after it belongs to it
  bool endedAtMark_ = false;
};

}  // namespace peltori
