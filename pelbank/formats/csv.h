// CSV (RFC 4180): records of fields separated by commas, or by another
// delimiter (the semicolon of spreadsheets that write a decimal comma).
//
// Written: every record ends with CR LF; a field that is text (a name, a
// comment) is always in double quotes, a quote inside it doubled, so that
// its blanks, commas, quotes and line ends come back exactly; a number
// stands bare.
//
// Read, one record at a time from a source of bytes, so that a table of any
// length is read in the memory of its longest record:
//   table   := [ BOM ] { empty-line | record }
//   record  := field { delim field } ( line-end | end of data )
//   field   := bare | '"' { any byte but '"' | '""' } '"'
//   bare    := { any byte but delim, '"', CR, LF }
//   delim   := "," (the default) | the delimiter given
//   line-end:= CR LF | LF | CR
// A field in double quotes may hold delimiters and line ends; after its
// closing quote only a delimiter or the end of the record may follow. A quote inside a
// bare field is an error. Blanks belong to the field, in quotes or not. An
// empty line between records is no record. A UTF-8 byte order mark (BOM)
// before the first record is passed over. Every field knows the line and
// column where it begins.
//
// Bounds (CsvBounds) keep the memory of a record within what its reader
// can use, whatever the data: a field longer than its bound (in bytes as
// the field's text holds them, a doubled quote one byte) stops the reading
// there, and a record with more fields than its bound keeps only those,
// the rest passed over without being kept.
#pragma once

#include <sys/types.h>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "pelbank/formats/result.h"

namespace peltori::pelbank {

struct CsvField {
  std::string text;
  TextPosition at;      // where it begins
  bool quoted = false;  // in double quotes: its text begins a column later
};

struct CsvRecord {
  long line = 1;
  std::vector<CsvField> fields;
};

struct CsvError {
  TextPosition at;
  std::string what;
  size_t field = 0;  // from 0: which field of its record (FieldTooLong, TooManyFields)
};

inline constexpr size_t Unbounded = std::numeric_limits<size_t>::max();

struct CsvBounds {
  size_t fields = Unbounded;           // the most fields a record may have
  std::vector<size_t> fieldBytes;      // the most bytes of field 0, 1, ...
  size_t otherFieldBytes = Unbounded;  // of every field past that list
  size_t bytesOf(size_t field) const {
    return field < fieldBytes.size() ? fieldBytes[field] : otherFieldBytes;
  }
};

// Fills up to `size` bytes of `block` with the next bytes of the data:
// returns how many, 0 at the end of the data, -1 when reading fails (errno
// tells why).
using CsvSource = std::function<ssize_t(char* block, size_t size)>;

class CsvReader {
 public:
  explicit CsvReader(CsvSource source, char delimiter = ',');

  enum class Next { Record, End, Malformed, ReadFailed, FieldTooLong, TooManyFields };
  // The next record; Malformed with `error()` naming where, ReadFailed with
  // `readErrno()` when the source failed, FieldTooLong with `error()` at the
  // start of the field that passes its bound. TooManyFields: `record` holds
  // the fields within the bound, `error()` stands at the first one past it,
  // and `skipRest` goes on. After anything else but Record there is nothing
  // more to read.
  Next next(CsvRecord& record);
  // After TooManyFields: reads on to the end of the record, keeping none of
  // it; Record with `fields` the record's count in all, or what `next`
  // would have said of a field that ends the reading.
  Next skipRest(long& fields);

  // The bounds of every record read after this call.
  void setBounds(CsvBounds bounds) { bounds_ = std::move(bounds); }

  const CsvError& error() const { return error_; }
  int readErrno() const { return readErrno_; }

 private:
  bool atEnd();  // refills the block when it is used up
  char current() const { return block_[pos_]; }
  bool atLineEnd() { return !atEnd() && (current() == '\r' || current() == '\n'); }
  void advance() {
    ++pos_;
    ++column_;
  }
  void takeLineEnd(std::string* into);
  // Takes the bytes up to a quote, a line end, a delimiter when `delimiterStops`,
  // or the end of the block, and appends them to `into` (none when null).
  void takeRun(std::string* into, bool delimiterStops);
  // Reads one field into `into` (none kept when null), `bound` bytes at
  // most; false when the reading ends in it (failed_ tells how).
  bool parseField(CsvField& field, std::string* into, size_t bound);
  bool withinBound(const CsvField& field, const std::string* into, size_t bound);
  bool fail(Next how, TextPosition at, std::string what);
  // After a field: a delimiter takes the next one; at the end of the record,
  // its line end is taken.
  bool anotherField();

  CsvSource source_;
  char delimiter_;
  std::vector<char> block_;
  size_t pos_ = 0;
  size_t size_ = 0;
  bool ended_ = false;
  bool started_ = false;
  long line_ = 1;
  long column_ = 1;
  CsvError error_;
  Next failed_ = Next::Malformed;
  int readErrno_ = 0;
  CsvBounds bounds_;
  size_t fieldIndex_ = 0;  // of the field being read in its record
  CsvField skipped_;       // where a field passed over begins
};

// A source of the bytes in `data`, which must outlive it.
CsvSource CsvFromText(std::string_view data);

// All records of `data`; or the first malformed record's problem, at its
// line and column (no file).
Checked<std::vector<CsvRecord>> ParseCsv(std::string_view data);

// A text field: in double quotes, a quote inside it doubled.
std::string CsvQuoted(std::string_view text);

}  // namespace peltori::pelbank
