// pelbank export: every material of the bank, in the columns of columns.h.
//
// CSV: a header row of the column names, then one row per material, each
// ending in CR LF. JSON: an array of objects, one per material and line,
// with the column names as keys. The name and the comment are their full
// 23 and 75 stored characters, the padding blanks included, exactly as the
// bank holds them; the values have five significant digits (columns.h).
#pragma once

#include <string>

#include "bank/data_bank.h"

namespace peltori::pelbank {

// With `delimiter` ';' the cells are separated by semicolons and every
// value has a decimal comma (0,17000E+00), as spreadsheets of that
// convention read them.
std::string ExportCsv(const DataBank& bank, char delimiter = ',');
std::string ExportJson(const DataBank& bank);

}  // namespace peltori::pelbank
