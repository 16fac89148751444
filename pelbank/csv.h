// CSV (RFC 4180): records of fields separated by commas.
//
// Written: every record ends with CR LF; a field that is text (a name, a
// comment) is always in double quotes, a quote inside it doubled, so that
// its blanks, commas, quotes and line ends come back exactly; a number
// stands bare.
//
// Read: a record ends at CR LF, a lone LF or a lone CR, or at the end of the
// data. A field in double quotes may hold commas, line ends and doubled
// quotes; after its closing quote only a comma or the end of the record may
// follow. A quote inside a field that does not begin with one is an error.
// Blanks belong to the field, in quotes or not. An empty line between
// records is no record. A UTF-8 byte order mark before the first record is
// passed over. Every field knows the line and column where it begins.
#pragma once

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

// False on a malformed record, with `error` naming where; `records` then
// holds the records before it.
bool ParseCsv(std::string_view data, std::vector<CsvRecord>& records, CsvError& error);

// A text field: in double quotes, a quote inside it doubled.
std::string CsvQuoted(std::string_view text);

}  // namespace peltori::pelbank
