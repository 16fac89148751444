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
//   FDS's one-step reaction (export --reactions SPECIES; import):
//   N_REACTIONS=1
//   REFERENCE_TEMPERATURE ZKOPY     degrees C           K           (- 273.15)
//   HEAT_OF_REACTION      QVAP      kJ/kg               J/kg        (times 10^3)
//   SPEC_ID='SPECIES', NU_SPEC=1       (export: the gas the user's &REAC burns)
//
// The values that no material group takes are named on the comment line
// above the group, under the group of the model that takes them
// (`NamedGroup`), then those the model has no parameter for, in the bank's
// keys (`UnnamedItems`).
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

// The bank item of QF, which HEAT_OF_COMBUSTION gives (kJ/kg to J/kg).
inline constexpr int HeatOfCombustionItem = 8;
inline constexpr int HeatOfCombustionShift = 3;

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
  bool reaction = false;  // import: a one-step reaction gives ZKOPY and QVAP (FDS)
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
                                     FdsNumbers, "HEAT_OF_COMBUSTION", FdsRamps,     true};
inline constexpr ModelTable CfastTable{"CFAST", {"ID", 64}, {"MATERIAL", 64}, "FYI", CfastNumbers,
                                       "",      {}};

// The bank items of the values that the groups of the models take.
inline constexpr int CombustionEfficiencyItem = 7;
inline constexpr int HeatOfReactionItem = 9;
inline constexpr int PyrolysisTemperatureItem = 10;
inline constexpr int IgnitionTemperatureItem = 17;

// FDS's MATL parameters of a one-step reaction.
inline constexpr std::string_view ReactionCount = "N_REACTIONS";
inline constexpr std::string_view ReferenceTemperature = "REFERENCE_TEMPERATURE";
inline constexpr std::string_view HeatOfReaction = "HEAT_OF_REACTION";

// How a value on the comment line is worked out from the bank's.
enum class NamedUnit {
  AsStored,       // a fraction, a ratio: as the bank holds it
  Kilo,           // J to kJ
  Celsius,        // K to degrees C
  EffectiveHeat,  // QF x CHI, J/kg to kJ/kg; QF alone when CHI is 0
};

struct NamedValue {
  std::string_view parameter;
  int item;
  NamedUnit unit;
};

// A group of the model that takes some of the bank's values: its fixed
// parameters before them ("IGNITION_CRITERION='TEMPERATURE'") and a note
// after them. `reaction`: the MATL group's reaction, which export
// --reactions writes onto the group itself.
struct NamedGroup {
  std::string_view group;
  std::string_view before;
  std::span<const NamedValue> values;
  std::string_view after;
  bool reaction = false;
};

// The heat of combustion and the yields, which FDS's &REAC and CFAST's
// &CHEM name alike, in the same units (kJ/kg, fractions).
inline constexpr std::array<NamedValue, 3> CombustionValues{{
    {"HEAT_OF_COMBUSTION", HeatOfCombustionItem, NamedUnit::EffectiveHeat},
    {"SOOT_YIELD", 13, NamedUnit::AsStored},
    {"CO_YIELD", 12, NamedUnit::AsStored},
}};

// FDS User's Guide, the tables of REAC, SURF and MATL.
inline constexpr std::array<NamedValue, 1> FdsSurf{{
    {"IGNITION_TEMPERATURE", IgnitionTemperatureItem, NamedUnit::Celsius},
}};
inline constexpr std::array<NamedValue, 2> FdsReaction{{
    {ReferenceTemperature, PyrolysisTemperatureItem, NamedUnit::Celsius},
    {HeatOfReaction, HeatOfReactionItem, NamedUnit::Kilo},
}};
inline constexpr std::array<NamedGroup, 3> FdsGroups{{
    {"&REAC", "", CombustionValues, "", false},
    {"&SURF", "", FdsSurf, "", false},
    {"&MATL", "", FdsReaction, " (with N_REACTIONS=1)", true},
}};

// CFAST's namelist input: &CHEM (the energy released per unit mass of
// fuel consumed, kJ/kg, and the yields) and &FIRE (a fire ignited when a
// target reaches SETPOINT, degrees C).
inline constexpr std::array<NamedValue, 1> CfastFire{{
    {"SETPOINT", IgnitionTemperatureItem, NamedUnit::Celsius},
}};
inline constexpr std::array<NamedGroup, 2> CfastGroups{{
    {"&CHEM", "", CombustionValues, "", false},
    {"&FIRE", "IGNITION_CRITERION='TEMPERATURE'", CfastFire, " (a target's temperature, DEVC_ID)",
     false},
}};

// The items no parameter of the model takes, in the order they are named;
// CHI among them only where no heat of combustion uses it.
inline constexpr std::array<int, 30> FdsUnnamed{{5,  6,  7,  11, 14, 15, 16, 18, 19, 20,
                                                 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                                 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}};
inline constexpr std::array<int, 32> CfastUnnamed{{9,  10, 5,  6,  7,  11, 14, 15, 16, 18, 19,
                                                   20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                                   31, 32, 33, 34, 35, 36, 37, 38, 39, 40}};

inline std::span<const NamedGroup> NamedGroups(FireModel model) {
  if (model == FireModel::Cfast) return CfastGroups;
  return FdsGroups;
}
inline std::span<const int> UnnamedItems(FireModel model) {
  if (model == FireModel::Cfast) return CfastUnnamed;
  return FdsUnnamed;
}

inline const ModelTable& TableOf(FireModel model) {
  return model == FireModel::Cfast ? CfastTable : FdsTable;
}

}  // namespace peltori::pelbank
