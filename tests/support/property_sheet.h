// The 20 properties in use and the sheet lines that show them, written out
// here apart from the program's own catalogue (bank/property_catalogue), so
// that a fault in the catalogue shows as a difference instead of being
// copied into what the tests expect.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "support/screen_text.h"

namespace peltori::testing {

struct Property {
  std::string_view key;
  std::string_view description;
};

// The properties of items 1 to 20, as the sheet and the value questions
// name them (shown cut or blank-filled to 6 and 37 columns).
inline constexpr std::array<Property, 20> Properties{{
    {"ZJOZZ", "THERMAL CONDUCTIVITY (W/M DEG K)"},
    {"ZCOZZ", "SPECIFIC HEAT (J/KG DEG)"},
    {"VMOZZ", "DENSITY (KG/M3)"},
    {"EB", "EMISSIVITY/ABSORPTIVITY OF SURFACE"},
    {"XGAMMA", "AIR/FUEL MASS RATIO"},
    {"XGAMAS", "STOICHIOMETRIC AIR/FUEL MASS RATIO"},
    {"CHI", "COMBUSTION ENERGY, FRACTION RELEASED"},
    {"QF", "HEAT OF COMBUSTION(JOULES/KG)"},
    {"QVAP", "HEAT OF VAPORIZATION(JOULES/KG)"},
    {"ZKOPY", "TEMPERATURE OF PYROLYSIS"},
    {"FCO2", "MASS FRACTION EVOLVED AS CO2"},
    {"FCO", "MASS FRACTION EVOLVED AS CO"},
    {"FS", "MASS FRACTION EVOLVED AS SMOKE"},
    {"FHC", "MASS FRACTION EVOLVED AS HYDROCARBONS"},
    {"FH2O", "MASS FRACTION EVOLVED AS H2O"},
    {"AFIRE", "FIRE SPREAD PARAMETER"},
    {"ZKOIG", "TEMPERATURE OF IGNITION(DEG K)"},
    {"PSI", "SEMIAPEX ANGLE OF FLAME"},
    {"TBURN", "Burnout time (sec)"},
    {"ZUFZZ", "Flame extinction coef. (1/m)"},
}};

// Item `item` (1 to 20).
inline const Property& PropertyOf(int item) { return Properties[static_cast<size_t>(item - 1)]; }

// The sheet line of `item` as shown, with `field` in its value columns:
// I3, 2X, the key in 6 columns, 5X, the field, 3X, the description in 37.
inline std::string SheetLine(int item, std::string_view field) {
  const Property& p = PropertyOf(item);
  char number[8];
  std::snprintf(number, sizeof number, "%3d", item);
  return Shown(std::string(number) + "  " + Padded(p.key, 6) + "     " + std::string(field) +
               "   " + Padded(p.description, 37));
}

}  // namespace peltori::testing
