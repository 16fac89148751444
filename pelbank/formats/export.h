// pelbank export: every material of the bank, in the columns of columns.h.
//
// CSV: a header row of the column names, then one row per material, each
// ending in CR LF. JSON: an array of objects, one per material and line,
// with the column names as keys. The name and the comment are written
// without the blanks that pad them to their 23 and 75 columns (the blanks
// before them kept; the import pads them back, so a table read back gives
// the same records); the values have five significant digits (columns.h).
// The columns are every one, or those of `columns` (export_columns.h).
#pragma once

#include <string>

#include "bank/data_bank.h"
#include "pelbank/formats/export_columns.h"

namespace peltori::pelbank {

// With `delimiter` ';' the cells are separated by semicolons and every
// value has a decimal comma (0,17000E+00), as spreadsheets of that
// convention read them.
std::string ExportCsv(const DataBank& bank, char delimiter = ',',
                      const ExportColumns& columns = AllColumns());
std::string ExportJson(const DataBank& bank, const ExportColumns& columns = AllColumns());

}  // namespace peltori::pelbank
