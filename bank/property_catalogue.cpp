#include "bank/property_catalogue.h"

#include <algorithm>
#include <array>

namespace peltori {

namespace {

struct Named {
  std::string_view key;
  std::string_view description;
};

// Slots 19 and 20 are in mixed case, and slots 8, 9 and 17 have no blank
// before their parenthesis: the simulation programs' own spelling.
constexpr std::array<Named, PropertiesInUse> Named20{{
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

constexpr std::array<PropertyEntry, ValuesPerMaterial> BuildCatalogue() {
  std::array<PropertyEntry, ValuesPerMaterial> table{};
  for (size_t i = 0; i < Named20.size(); ++i) {
    table[i].key.assign(Named20[i].key);
    table[i].description.assign(Named20[i].description);
  }
  return table;
}

// Built by the compiler, control bytes and all: the program never looks at
// these bytes while it runs.
constexpr std::array<PropertyEntry, ValuesPerMaterial> Table = BuildCatalogue();
static_assert(std::none_of(Table.begin(), Table.end(),
                           [](const PropertyEntry& e) {
                             return e.key.holdsControlByte() || e.description.holdsControlByte();
                           }),
              "the catalogue's texts are shown as they are");

}  // namespace

const PropertyEntry& PropertyCatalogue(int item) { return Table[static_cast<size_t>(item - 1)]; }

}  // namespace peltori
