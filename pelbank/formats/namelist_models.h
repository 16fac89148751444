// The MATL groups of the fire models FDS and CFAST, and what each of their
// parameters is in the bank: one table per model, read by the export (bank
// to group) and by the import (group to bank), so that one is the other's
// exact inverse.
//
//   parameter       bank item   model's unit        bank's unit
//   ID              name
//   FYI / MATERIAL  comment
//   CONDUCTIVITY    ZJOZZ       W/(m K)             W/(m K)
//   SPECIFIC_HEAT   ZCOZZ       kJ/(kg K)           J/(kg K)    (times 10^3)
//   DENSITY         VMOZZ       kg/m3               kg/m3
//   EMISSIVITY      EB          -                   -           (0: not given)
//   THICKNESS       (CFAST: --thickness, metres; not kept in the bank)
//
// A value in the model's unit is the bank's divided by ten to `shift`; the
// import moves the decimal point of the value as written instead, so that
// no rounding comes between the file's digits and the bank's.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace peltori::pelbank {

enum class FireModel { Fds, Cfast };

// A number parameter of the group: the bank item it comes from (0: the
// thickness asked for, which the bank does not hold) and the power of ten
// from the bank's unit to the model's.
struct NumberParameter {
  std::string_view name;
  int item;
  int shift;
  bool required;  // false: left out of the group when 0 or less
};

inline constexpr int ThicknessItem = 0;

// A text parameter and the number of characters the model's variable holds.
struct TextParameter {
  std::string_view name;
  size_t width;
};

// A parameter that names a ramp where the bank holds one value of `item`.
struct RampParameter {
  std::string_view name;
  int item;
};

struct ModelTable {
  std::string_view label;
  TextParameter id;        // from the name
  TextParameter text;      // from the comment
  std::string_view spare;  // import: the comment when `text` is absent or 'NULL'; empty: none
  std::span<const NumberParameter> numbers;
  std::string_view heatOfCombustion;  // import: QF (kJ/kg), when given one value; empty: none
  std::span<const RampParameter> ramps;
};

// FDS: ID is CHARACTER(60), FYI CHARACTER(200).
inline constexpr std::array<NumberParameter, 4> FdsNumbers{{
    {"CONDUCTIVITY", 1, 0, true},
    {"SPECIFIC_HEAT", 2, 3, true},
    {"DENSITY", 3, 0, true},
    {"EMISSIVITY", 4, 0, false},
}};
inline constexpr std::array<RampParameter, 2> FdsRamps{{
    {"CONDUCTIVITY_RAMP", 1},
    {"SPECIFIC_HEAT_RAMP", 2},
}};

// CFAST: ID and MATERIAL hold 64 characters. CFAST takes the conductivity
// as it stands, in W/(m K), and only the specific heat in kJ/(kg K): its
// guide's unit column says kW/(m K), but its own example (concrete,
// CONDUCTIVITY = 1.75) and the model's reading of the group are in W/(m K);
// a value divided by 1000 would make every wall a thousand times better an
// insulator than it is.
inline constexpr std::array<NumberParameter, 5> CfastNumbers{{
    {"CONDUCTIVITY", 1, 0, true},
    {"SPECIFIC_HEAT", 2, 3, true},
    {"DENSITY", 3, 0, true},
    {"THICKNESS", ThicknessItem, 0, true},
    {"EMISSIVITY", 4, 0, false},
}};

inline constexpr ModelTable FdsTable{"FDS",      {"ID", 60},           {"FYI", 200}, "",
                                     FdsNumbers, "HEAT_OF_COMBUSTION", FdsRamps};
inline constexpr ModelTable CfastTable{"CFAST", {"ID", 64}, {"MATERIAL", 64}, "FYI", CfastNumbers,
                                       "",      {}};

inline const ModelTable& TableOf(FireModel model) {
  return model == FireModel::Cfast ? CfastTable : FdsTable;
}

// The bank item of QF, which HEAT_OF_COMBUSTION gives (kJ/kg to J/kg).
inline constexpr int HeatOfCombustionItem = 8;
inline constexpr int HeatOfCombustionShift = 3;

}  // namespace peltori::pelbank
