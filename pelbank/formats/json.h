// JSON strings for the export.
//
// A name or comment may hold any byte. Each is written as a JSON string
// (RFC 8259): the quote and the backslash escaped, control bytes as \b, \f,
// \n, \r, \t or \u00XX, DEL as \u007F, every well-formed UTF-8 sequence as
// it stands. A byte of 0x80 or more that is not part of a well-formed UTF-8
// sequence (a name typed in Latin-1, or a sequence cut by the 23 columns)
// is written as \u00XX: the Latin-1 character of that byte.
#pragma once

#include <string>
#include <string_view>

namespace peltori::pelbank {

std::string JsonString(std::string_view bytes);

// The length of the well-formed UTF-8 sequence at the start of `bytes`
// (which begins with a byte of 0x80 or more), or 0 when there is none:
// no overlong form, no surrogate, nothing above U+10FFFF. The report page
// writes the bytes it does not take as Latin-1 characters too.
size_t WellFormedUtf8Length(std::string_view bytes);

}  // namespace peltori::pelbank
