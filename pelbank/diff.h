// pelbank diff: the differences between two banks, material by material.
//
// Materials are matched by name, the blanks that pad it aside; a name that
// one bank gives twice is matched in order of appearance (the first PINE of
// one with the first of the other, the second with the second). The
// differences come in the second bank's order, then the materials that
// only the first bank has, in its order:
//
//   added: N "NAME"                        N its number in the second bank
//   removed: N "NAME"                      N its number in the first bank
//   moved: "NAME" N -> M                   its number changed
//   changed: "NAME": COMMENT "old" -> "new"
//   changed: "NAME": KEY DESCRIPTION old -> new    items 1 to 20
//   changed: "NAME": ITEMn old -> new              items 21 to 40
//
// Values are compared and shown as the save stores them (.28500E+04). As a
// table, the same differences are rows of CHANGE, NAME, NUMBER1, NUMBER2,
// KEY, OLD and NEW, a cell empty (CSV) or null (JSON) where a difference has
// nothing to say.
#pragma once

#include <string>
#include <vector>

#include "bank/data_bank.h"

namespace peltori::pelbank {

struct BankDifference {
  enum class Kind { Added, Removed, Moved, Changed } kind = Kind::Changed;
  std::string name;           // without its padding blanks
  int number1 = 0;            // in the first bank; 0: not there
  int number2 = 0;            // in the second bank; 0: not there
  int item = 0;               // Changed: the value item 1 to 40, 0 for the comment
  std::string before, after;  // Changed: the comments without padding, or the values as stored
  double valueBefore = 0, valueAfter = 0;  // Changed, of a value item
};

std::vector<BankDifference> DiffBanks(const DataBank& first, const DataBank& second);

std::string DiffLines(const std::vector<BankDifference>& differences);
std::string DiffCsv(const std::vector<BankDifference>& differences);
std::string DiffJson(const std::vector<BankDifference>& differences);

}  // namespace peltori::pelbank
