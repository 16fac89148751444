// pelbank import: materials from a CSV table into the bank; this reader
// makes the table's rows into an ImportTable, which the planner
// (planner/import_plan.h) applies.
//
// The table is a header row of column names (a header of one cell that
// holds a ';' and no ',' is a table of semicolons read without its
// delimiter: that is the one error told of it) (columns.h: NAME, and any of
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
//   - the header names each column exactly (a cell that would name one but
//     for blanks at its ends is told as such, and only so);
//   - a name has 1 to 23 characters and is not all blanks; a comment has at
//     most 75; neither holds a line end or a Ctrl-Z, which would end its
//     record in PELNAM, nor any other control byte (below 0x20 but TAB, and
//     0x7F), which would reach the terminal of whoever views the bank;
//   - a value is a number as a PELDAT field is read, its blanks ignored
//     (850, 8.5E2, .85000E+03, 8.5D2 and 8.5+2 are all 850; with the
//     delimiter ';' 8,5E2 and 0,85000E+03), within the range of a double; a negative one, which a
//     bank file can hold but peltori's prompts refuse, is taken with a warning;
//   - no name comes twice in the table;
//   - the bank holds at most 50 materials afterwards: the first row that
//     would add a 51st is reported, and no later row adds.
// Warnings, which take the row all the same: a value that breaks a
// physical rule (physical_rules.h), at its cell; a material that lacks a
// value a fire model needs, at the cell that gives it 0 (at the name when
// a new material has no column for it); a row that adds a material whose
// name differs from one of the bank's only in case or blanks, at the name.
// The table is read a row at a time, all of it before the bank is loaded,
// and only what a bank can hold is kept, so time grows with the rows and
// memory does not. Each cell is read no further than its column can take
// (a name 23 bytes, a comment 75, any other cell, the header's included,
// 1000) and the header no further than the 43 columns of a bank: past
// that, the reading of the table ends there with an error, so no bytes,
// however many, take more memory. After MaxImportErrors errors the rest of
// the table is not read.
#pragma once

#include <string>

#include "pelbank/formats/csv.h"
#include "pelbank/formats/import_table.h"

namespace peltori::pelbank {

// Reads `table` (named `file` in findings), whose cells `delimiter`
// separates: with ';' a value takes a decimal comma, in any form that a
// value with a point takes otherwise, and a point in it is an error. A
// source that fails to read ends the table there (the reader tells why).
ImportTable ReadImportTable(CsvReader& table, const std::string& file, char delimiter = ',');

}  // namespace peltori::pelbank
