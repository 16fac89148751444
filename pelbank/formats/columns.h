// The columns of an exported bank, and the text of a value in them.
//
//   NUMBER, NAME, COMMENT, then the 40 value items: items 1 to 20 under
//   their catalogue keys (ZJOZZ, ZCOZZ, ..., ZUFZZ), items 21 to 40, whose
//   catalogue slots are blank, under ITEM21 to ITEM40.
//
// A value is written as the save writes it into PELDAT, so with the five
// significant digits the bank keeps (.12346E+05; a negative value with four,
// -.1235E+05), made into a number that other programs read: a three-digit
// exponent, which PELDAT writes without its letter (.10000+151), gets its E
// back (.10000E+151). JSON allows no number to begin with a point, so there
// the same text has a 0 before it (0.12346E+05, -0.1235E+05), and so has it
// in a table of decimal commas, with a comma for the point (0,12346E+05).
#pragma once

#include <string>
#include <string_view>

namespace peltori::pelbank {

constexpr std::string_view NumberColumn = "NUMBER";
constexpr std::string_view NameColumn = "NAME";
constexpr std::string_view CommentColumn = "COMMENT";

// The column of value item `item` (1 to 40).
std::string ItemColumn(int item);
// The item (1 to 40) of a column name, 0 when it names no value item.
int ItemOfColumn(std::string_view column);
// "item 3 (VMOZZ)" or "item 25", for messages.
std::string ItemWords(int item);

std::string CsvValueText(double value);
std::string JsonValueText(double value);
std::string DecimalCommaValueText(double value);

}  // namespace peltori::pelbank
