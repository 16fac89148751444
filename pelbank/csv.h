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
#pragma once

#include <sys/types.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace peltori::pelbank {

struct CsvField {
  std::string text;
  long line = 1;    // from 1
  long column = 1;  // from 1, in bytes
};

struct CsvRecord {
  long line = 1;
  std::vector<CsvField> fields;
};

struct CsvError {
  long line = 1;
  long column = 1;
  std::string what;
};

// Fills up to `size` bytes of `block` with the next bytes of the data:
// returns how many, 0 at the end of the data, -1 when reading fails (errno
// tells why).
using CsvSource = std::function<ssize_t(char* block, size_t size)>;

class CsvReader {
 public:
  explicit CsvReader(CsvSource source, char delimiter = ',');

  enum class Next { Record, End, Malformed, ReadFailed };
  // The next record; Malformed with `error()` naming where, ReadFailed with
  // `readErrno()` when the source failed. After anything but Record there
  // is nothing more to read.
  Next next(CsvRecord& record);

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
  // Appends the bytes up to a quote, a line end, a delimiter when `delimiterStops`,
  // or the end of the block.
  void takeRun(std::string& into, bool delimiterStops);
  bool parseField(CsvField& field);
  bool fail(long line, long column, std::string what);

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
  int readErrno_ = 0;
};

// A source of the bytes in `data`, which must outlive it.
CsvSource CsvFromText(std::string_view data);

// All records of `data`; false on a malformed record, with `error` naming
// where, and `records` then holding the records before it.
bool ParseCsv(std::string_view data, std::vector<CsvRecord>& records, CsvError& error);

// A text field: in double quotes, a quote inside it doubled.
std::string CsvQuoted(std::string_view text);

}  // namespace peltori::pelbank
