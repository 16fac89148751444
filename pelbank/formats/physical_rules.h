// The physical rules of the bank's values: the ranges a value can have,
// each with its reason, in one table that check, import and the FDS and
// CFAST export share (and that the manual page lists, rule by rule).
//
// In the bank 0 means "not given": it breaks no range rule. A negative
// value breaks none either (it has a warning of its own). The rules judge
// a value as the save stores it, with its five significant digits, so a
// value that an import warns of is one that check warns of once saved.
//
//   range rule    := KEY VALUE [UNIT] ( "is above" | "is below" ) LIMIT [ where ] ": " REASON
//                                                              (for a value above 0)
//   where         := "where" KEY "is below" LIMIT     (the rule holds while that other
//                                                      item is above 0 and below LIMIT)
//   required rule := KEY "is 0: a fire model cannot use the material without it"
//                    (for a material with any of its 40 values set)
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/data_bank.h"

namespace peltori::pelbank {

struct PhysicalRule {
  enum class Bound { Above, Below } bound;
  int item;                    // 1 to 20, the catalogue slot
  double limit;                // the value that `limitText` writes
  std::string_view limitText;  // as the message shows it: "22600"
  std::string_view unit;       // as the message shows it, empty for a pure number
  std::string_view reason;     // the end of the message
  std::string_view source;     // where the limit comes from, for the manual page
  int whereItem = 0;           // 0, or the item whose value must be above 0 and below
  double whereBelow = 0;       // this limit for the rule to hold
  std::string_view whereText;  // that limit as the message shows it
};

// Every range rule, in the order of the manual page.
const std::array<PhysicalRule, 14>& PhysicalRules();

// The items a fire model needs of every material that has values at all:
// conductivity, specific heat and density.
inline constexpr std::array<int, 3> RequiredItems{1, 2, 3};
inline constexpr std::string_view RequiredReason =
    "a fire model cannot use the material without it";

// A value as the save stores it (five significant digits).
double StoredValue(double value);

// One rule a material breaks: the item, and the message without the
// material ("EB .15000E+01 is above 1: an emissivity cannot be").
struct RuleBreach {
  int item = 0;
  std::string what;
};

// The range rule that item `item` of `material` breaks, judged as stored
// (a rule's `where` by the material's other item); nothing when it breaks
// none. Where an item has several rules, the first broken in the table is
// the one told.
std::optional<RuleBreach> RangeBreach(const MaterialRecord& material, int item);
// The required items that are 0 in a material with any value set.
std::vector<RuleBreach> RequiredBreaches(const MaterialRecord& material);
// Both, for a whole material, in item order.
std::vector<RuleBreach> PhysicalBreaches(const MaterialRecord& material);

}  // namespace peltori::pelbank
