// The import's plan: the rows of an ImportTable (formats/import_table.h),
// from either reader, applied to a bank, before anything is saved.
//
// A row adds a new material, after the last one, or replaces the material
// that has exactly its name (the 23 columns compared as they stand; the
// first such material when the bank has two). A replaced material takes the
// parts the row gives and keeps its comment and values of those it leaves
// out; a new material has a blank comment and 0 where the row gives nothing.
// The bank holds at most 50 materials afterwards: the first row that would
// add a 51st is an error, and no later row adds. Warnings, which take the
// row all the same: a value that breaks a physical rule (physical_rules.h),
// at its cell; a material that lacks a value a fire model needs, at the
// cell that gives it 0 (at the name when a new material is not given it);
// a row that adds a material whose name differs from one of the bank's only
// in case or blanks, at the name; and each row's notes, once the number of
// its material is known. The findings come out by line and column.
#pragma once

#include <string>
#include <vector>

#include "bank/data_bank.h"
#include "pelbank/formats/import_table.h"
#include "pelbank/formats/messages.h"

namespace peltori::pelbank {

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
  std::vector<Finding> findings;      // errors and warnings, by line and column
  long rowCount = 0;                  // rows read after the header
};

// Applies the table's rows to `bank`.
ImportPlan PlanImport(const DataBank& bank, ImportTable table, const std::string& file);

// How much DescribeChanges tells of an added material: its line alone, or
// (a dry run, where nothing shows it afterwards) what it would store too.
enum class AddedDetail { NameOnly, Stored };

// One line per row ("add material 4 "OAK"", "replace material 2 "PINE"" with
// a line for each column that changes, "unchanged material 3 "FIR""). The
// values are compared and shown as the save writes them. With
// AddedDetail::Stored an added material's line is followed by
// `  COMMENT "..."` when the comment is not blank, then `  KEY VALUE` for
// each value that is not 0, in item order.
std::string DescribeChanges(const ImportPlan& plan, AddedDetail added = AddedDetail::NameOnly);

}  // namespace peltori::pelbank
