// The MATL groups of an FDS or CFAST input file, read as the models read
// them: their groups found the models' way, each group's values read as
// Fortran namelist input (as gfortran reads it).
//
// Finding the groups, one line at a time, as the models do:
//   file   := { line }
//   line   := text                            not the start of a group: passed over
//           | blanks '&' letter name rest     a group begins at its '&'
// A group whose name is MATL in capitals, followed by a blank, a tab or the
// line end, is read; every other group (a MATL in small letters too, with a
// warning) is passed over to its closing '/' (strings and '!' comments
// within each line taken as such), or to the next line that begins a group.
// After a group's closing '/' the rest of its line is not read: a MATL group
// there, outside strings, is not read either (with a warning).
//
// Inside a MATL group, Fortran namelist input:
//   group     := '&MATL' { item-sep item } [ sep ] ( '/' | end )
//   end       := ( '&' | '$' ) 'END' { byte }               END in any case; gfortran
//                                                       ends the group there and
//                                                       reads no more of the line,
//                                                       so "&ENDS", "$end" and
//                                                       "&END MATL" each end it
//   item      := object [ '(' subscript { ',' subscript } ')' ] '=' values
//   object    := letter { letter | digit | '_' }        any case: read in capitals
//   subscript := integer [ ':' integer ]
//   values    := [ value ] { sep [ value ] }            up to the next "object =",
//                                                       "object (" or the group end;
//                                                       an empty value is a null value
//   value     := [ repeat '*' ] [ constant ]            "3*0.5"; "2*" is 2 null values
//   constant  := number | logical | string
//   number    := [ sign ] ( digits [ '.' { digit } ] | '.' digits )
//                [ ( 'E' | 'D' | 'Q' ) [ sign ] digits ]      exponent letter any case
//   logical   := [ '.' ] ( 'T' | 'F' ) { any byte but a separator }   any case
//   string    := "'" { byte | "''" } "'" | '"' { byte | '""' } '"'
//                a string may go on over lines; the line ends are not part of it
//   sep       := blanks [ ',' blanks ] | ',' ... ; blanks are blanks, tabs, CR and
//                line ends; '!' outside a string begins a comment to the line end
// A '/' or '&' inside a string is text. Nothing here knows what a parameter
// means: the values come as the file gives them, with their places.
//
// Bounds, so that any file is read in a few MiB, however large: a line is
// at most NamelistLineBytes bytes (its line end not counted); in a MATL
// group a string holds at most NamelistStringBytes bytes, a parameter at
// most NamelistParameterValues values (a repeat count counting as so many),
// and the group, from its '&' to its end, at most NamelistGroupBytes bytes
// (each line end one). Past a bound the reading stops, Malformed, with the
// error at the first byte or value past it. Other groups are passed over a
// line at a time, whatever their size; the warnings kept are at most
// NamelistNoticeCount, and one more says that the rest are not told.
#pragma once

#include <sys/types.h>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pelbank/formats/result.h"

namespace peltori::pelbank {

inline constexpr size_t NamelistLineBytes = size_t{1} << 20;
inline constexpr size_t NamelistStringBytes = 4096;
inline constexpr long NamelistParameterValues = 1000;
inline constexpr size_t NamelistGroupBytes = size_t{64} << 10;
inline constexpr size_t NamelistNoticeCount = 100;

// Fills up to `size` bytes of `block`: how many, 0 at the end, -1 on a
// failure (errno tells why).
using NamelistSource = std::function<ssize_t(char* block, size_t size)>;

struct NamelistValue {
  enum class Kind { Null, Number, Logical, Text } kind = Kind::Null;
  long repeat = 1;   // the repeat count: this value stands for `repeat` values
  std::string text;  // Number, Logical: as written; Text: the string's own bytes
  // Number: the digits, the point after the first `pointAt` of them, times
  // ten to `exponent` (as DecimalToDouble takes them).
  bool negative = false;
  std::string digits;
  long pointAt = 0;
  long exponent = 0;
  bool logical = false;  // Logical: true or false
  TextPosition at;
};

struct NamelistSubscript {
  long first = 1;
  long last = 1;  // first when no range is given
};

struct NamelistItem {
  std::string object;                         // in capitals
  std::vector<NamelistSubscript> subscripts;  // empty: none given
  std::string written;                        // "NAME(1,1)=values" as the file gives it,
                                              // each line end a blank
  std::vector<NamelistValue> values;
  TextPosition at;
};

struct NamelistGroup {
  TextPosition at;  // of its '&'
  std::vector<NamelistItem> items;
};

struct NamelistNotice {
  TextPosition at;
  std::string what;
};

class NamelistReader {
 public:
  explicit NamelistReader(NamelistSource source);

  enum class Next { Group, End, Malformed, ReadFailed };
  // The next MATL group the models read; Malformed with `error()` naming
  // where, ReadFailed with `readErrno()`. After anything but Group there is
  // nothing more to read. The warnings met on the way gather in `notices()`.
  Next next(NamelistGroup& group);

  const NamelistNotice& error() const { return error_; }
  int readErrno() const { return readErrno_; }
  std::vector<NamelistNotice>& notices() { return notices_; }

 private:
  bool nextLine();  // the next line into line_; false at the end
  bool atLineEnd() const { return pos_ >= line_.size(); }
  char current() const { return line_[pos_]; }
  long column() const { return static_cast<long>(pos_) + 1; }
  TextPosition here() const { return {lineNumber_, column()}; }
  bool fail(TextPosition at, std::string what);
  void notice(TextPosition at, std::string what);
  // False, with the error, once the MATL group being read has passed its
  // bound of bytes up to pos_.
  bool groupWithinBound();
  // Moves past blanks, line ends and comments inside a group; false at the
  // end of the file.
  bool skipBlanks(std::string* written);
  std::string name();  // letters, digits and '_' from pos_
  void skipGroup();
  bool beginsGroup() const;  // the line's first byte but blanks is '&', then a letter
  void restOfLine();
  bool readGroup(NamelistGroup& group);
  bool readItem(NamelistItem& item);
  bool readSubscripts(NamelistItem& item);
  bool readValues(NamelistItem& item);
  bool readValue(NamelistValue& value, std::string& written);
  bool readString(NamelistValue& value, std::string& written);
  bool readNumber(NamelistValue& value);
  bool atObject() const;  // "name =" or "name (" from pos_
  bool atGroupEnd() const;

  NamelistSource source_;
  std::vector<char> block_;
  size_t blockPos_ = 0;
  size_t blockSize_ = 0;
  bool ended_ = false;
  std::string line_;
  size_t pos_ = 0;
  long lineNumber_ = 0;
  NamelistNotice error_;
  int readErrno_ = 0;
  std::vector<NamelistNotice> notices_;
  bool failed_ = false;
  bool pending_ = false;      // line_ is read, and not yet looked at for a group
  TextPosition groupAt_;      // where the MATL group being read begins
  bool inGroup_ = false;      // a MATL group is being read
  size_t groupBefore_ = 0;    // its bytes in the lines before line_, each line end one
  size_t groupLineFrom_ = 0;  // where it begins in line_: its '&', or 0 on a later line
  size_t noticesTold_ = 0;
};

// A source of the bytes in `data`, which must outlive it.
NamelistSource NamelistFromText(std::string_view data);

}  // namespace peltori::pelbank
