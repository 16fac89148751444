// pelbank import: materials from a CSV table into the bank.
//
// The table is a header row of column names (columns.h: NAME, and any of
// NUMBER, COMMENT and the value columns, in any order, each at most once),
// then one row per material. A value column that is missing gives 0; an
// empty cell gives 0. NUMBER is not read: a row adds a new material, after
// the last one, or replaces the material that has exactly its name (the 23
// columns compared as they stand; the first such material when the bank
// has two), name, comment and all 40 values.
//
// Every row is checked before anything changes, and every problem found is
// reported, naming the line and column of the CSV where it stands:
//   - each row has as many fields as the header;
//   - a name has 1 to 23 characters and is not all blanks; a comment has at
//     most 75; neither holds a line end or a Ctrl-Z, which would end its
//     record in PELNAM;
//   - a value is a number as a PELDAT field is read, its blanks ignored
//     (850, 8.5E2, .85000E+03, 8.5D2 and 8.5+2 are all 850), finite and
//     not negative;
//   - no name comes twice in the table, and the bank holds at most 50
//     materials afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bank/data_bank.h"
#include "pelbank/messages.h"

namespace peltori::pelbank {

struct ImportRow {
  long line = 1;        // where the row begins in the CSV
  long nameColumn = 1;  // where its name begins
  MaterialRecord material;
};

// The rows of the table; each problem is an error finding in `file`.
std::vector<ImportRow> ReadImportTable(std::string_view data, const std::string& file,
                                       std::vector<Finding>& problems);

enum class ChangeKind { Add, Replace, Unchanged };

struct ImportChange {
  ChangeKind kind = ChangeKind::Add;
  int number = 0;  // the material's number in the bank afterwards
  MaterialRecord before;
  MaterialRecord after;
};

struct ImportPlan {
  DataBank result;
  std::vector<ImportChange> changes;  // one per row, in the table's order
};

// The bank with the rows applied; problems for a name given twice and for a
// bank past its capacity.
ImportPlan PlanImport(const DataBank& bank, const std::vector<ImportRow>& rows,
                      const std::string& file, std::vector<Finding>& problems);

// One line per row ("add material 4 "OAK"", "replace material 2 "PINE"" with
// a line for each column that changes, "unchanged material 3 "FIR""). The
// values are compared and shown as the save writes them.
std::string DescribeChanges(const ImportPlan& plan);

}  // namespace peltori::pelbank
