// pelbank import: materials from a CSV table into the bank.
//
// The table is a header row of column names (columns.h: NAME, and any of
// NUMBER, COMMENT and the value columns, in any order, each at most once),
// then one row per material. NUMBER is not read: a row adds a new material,
// after the last one, or replaces the material that has exactly its name
// (the 23 columns compared as they stand; the first such material when the
// bank has two). A replaced material takes the row's cells of the columns
// that the table has and keeps its comment and values of those it leaves
// out; a new material has a blank comment and 0 where the table has no
// column. An empty cell is 0, or a blank comment.
//
// Every row is checked before anything changes, and each problem is
// reported, naming the line and column of the CSV where it stands:
//   - each row has as many fields as the header;
//   - a name has 1 to 23 characters and is not all blanks; a comment has at
//     most 75; neither holds a line end or a Ctrl-Z, which would end its
//     record in PELNAM;
//   - a value is a number as a PELDAT field is read, its blanks ignored
//     (850, 8.5E2, .85000E+03, 8.5D2 and 8.5+2 are all 850), within the
//     range of a double; a negative one, which a bank file can hold but
//     peltori's prompts refuse, is taken with a warning;
//   - no name comes twice in the table;
//   - the bank holds at most 50 materials afterwards: the first row that
//     would add a 51st is reported, and no later row adds.
// The table is read a row at a time and only what the bank can hold is
// kept, so time grows with the rows and memory does not. After
// MaxImportErrors errors the rest of the table is not read.
#pragma once

#include <string>
#include <vector>

#include "bank/data_bank.h"
#include "pelbank/csv.h"
#include "pelbank/messages.h"

namespace peltori::pelbank {

constexpr int MaxImportErrors = 100;

enum class ChangeKind { Add, Replace, Unchanged };

struct ImportChange {
  ChangeKind kind = ChangeKind::Add;
  int number = 0;  // the material's number in the bank afterwards
  MaterialRecord before;
  MaterialRecord after;
};

struct ImportPlan {
  DataBank result;                    // the bank with the rows applied
  std::vector<ImportChange> changes;  // one per row that takes part, in the table's order
  std::vector<Finding> findings;      // errors and warnings, in the table's order
  long rows = 0;                      // rows read after the header
};

// Reads `table` (named `file` in findings) and applies its rows to `bank`.
// A source that fails to read ends the table there (the reader tells why).
ImportPlan PlanImport(const DataBank& bank, CsvReader& table, const std::string& file);

// One line per row ("add material 4 "OAK"", "replace material 2 "PINE"" with
// a line for each column that changes, "unchanged material 3 "FIR""). The
// values are compared and shown as the save writes them.
std::string DescribeChanges(const ImportPlan& plan);

}  // namespace peltori::pelbank
