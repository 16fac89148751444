// The rows of an import as its readers give them (a CSV table,
// csv_import.h; the MATL groups of a model's input, namelist_import.h),
// before the bank is touched: each row the name it gives, the parts of a
// material it gives and where each stands, and what its cells had wrong.
// The planner (planner/import_plan.h) applies them to a bank. No bank holds
// more than BankCapacity names, so no reader keeps more rows, and after
// MaxImportErrors errors a reader reads no more.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/data_bank.h"
#include "pelbank/formats/messages.h"

namespace peltori::pelbank {

constexpr int MaxImportErrors = 100;

// A warning about the material a row becomes, told once its number is
// known: "FILE:LINE:COLUMN: warning: material N "NAME": what", and, when
// `staysItem` is an item, "; KEY stays VALUE" with the material's value of
// that item afterwards.
struct MaterialNote {
  TextPosition at;
  std::string what;
  int staysItem = 0;
};

// A row of the table (or a group of a model's input) that takes part in
// the import (its name read, and not given before).
struct ImportRow {
  TextPosition nameAt;      // the row's line, and the column where its name begins
  MaterialRecord cells;     // the name, and the parts it gives
  bool hasComment = false;  // it gives the comment
  std::array<bool, ValuesPerMaterial + 1> hasItem{};             // it gives value item 1 to 40
  std::array<TextPosition, ValuesPerMaterial + 1> valueCells{};  // by item, where its cell begins
  std::vector<Finding> findings;  // what its cells had wrong, and its warnings
  std::vector<MaterialNote> notes;
};

// The table as read, before the bank is touched. No bank holds more than
// BankCapacity names, so no more rows are kept.
struct ImportTable {
  std::vector<ImportRow> rows;           // in the table's order
  std::optional<ImportRow> pastAnyBank;  // the first row with one name more than a bank holds
  std::vector<Finding> findings;         // of the header and of the rows that take no part
  long rowCount = 0;                     // rows read after the header
};

// Whether a name or comment holds a line end or a Ctrl-Z, which would end
// its record in PELNAM.
bool HoldsRecordEnd(std::string_view text);

// An error at the row's name, among its findings.
void ErrorAtName(ImportRow& row, const std::string& file, std::string what);

// Only the errors of a row that takes no part: its warnings do not matter.
void KeepErrors(std::vector<Finding>& into, std::vector<Finding>& findings);

}  // namespace peltori::pelbank
