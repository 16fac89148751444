// Outside text in the programs' own lines: a directory or file name in a
// message, a material's name or comment in a report or on the screen. Such
// text may hold any byte; written raw, a line end in it would forge a line
// of the report and an ESC would drive the user's terminal.
//
// EscapedText: the text with a backslash written as \\, every byte below
// 0x20 (TAB included: a message is one plain line) and 0x7F as \xNN (two
// capital hex digits), and `quote`, when given, as \ and itself; every
// other byte as it is.
//
// A control byte is one that a name or a comment may not hold: below 0x20
// but TAB, and 0x7F. FirstControlByte: the place of the first, or npos;
// HoldsControlByte: whether there is one.
#pragma once

#include <string>
#include <string_view>

namespace peltori {

std::string EscapedText(std::string_view text, char quote = '\0');

constexpr bool IsControlByte(unsigned char byte) {
  return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

size_t FirstControlByte(std::string_view text);

constexpr bool HoldsControlByte(std::string_view text) {
  for (char c : text)
    if (IsControlByte(static_cast<unsigned char>(c))) return true;
  return false;
}

// "\xNN" for one byte.
std::string ByteEscape(unsigned char byte);

}  // namespace peltori
