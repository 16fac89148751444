// PropertyCatalogue: the fixed names of the 40 value slots.
//
// Slots 1 to 20 carry a 6-character key (ZJOZZ, ZCOZZ, ...) and a
// 37-character description, blank-padded; slots 21 to 40 are all blanks.
// The catalogue is built into the program and never stored in the files.
#pragma once

#include <string_view>

#include "bank/data_bank.h"

namespace peltori {

constexpr int KeyWidth = 6;
constexpr int DescriptionWidth = 37;

struct PropertyEntry {
  FixedText<KeyWidth> key;
  FixedText<DescriptionWidth> description;
};

// Slot `item`, 1 to 40.
const PropertyEntry& PropertyCatalogue(int item);

}  // namespace peltori
