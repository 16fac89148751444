// The command line of the FDS and CFAST formats:
//
//   export --thickness METRES     cfast only: the thickness of every material
//                                 (once at most), a positive decimal number
//                                 (digits, an optional point and exponent)
//   export --thickness N=METRES   cfast only, repeatable: material N's own
//                                 (N a material number or name)
//   export --material N           fds and cfast, repeatable: a material number
//                                 (digits alone) or name (exact, padding
//                                 blanks aside), checked once the bank is loaded
//   export --reactions SPECIES       fds only, once: the gas species SPEC_ID of
//                                 each material's one-step reaction, 1 to 30
//                                 printable ASCII characters, not all blanks
//   import --format FORMAT        csv (the default), fds or cfast
//
// cfast needs the default thickness unless every material exported has its
// own. Each check gives its value, or the words of a usage error as its
// problem.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/data_bank.h"
#include "pelbank/formats/namelist_models.h"
#include "pelbank/formats/result.h"

namespace peltori::pelbank {

// A thickness in metres that `text` gives, or why it gives none.
Checked<double> ParseThickness(std::string_view text);

// One --thickness: the default (METRES), `material` empty, or one
// material's (N=METRES), `material` its N.
struct ThicknessOption {
  std::string material;
  double metres = 0;
};
Checked<ThicknessOption> ParseThicknessOption(std::string_view text);

// Whether `species` may be the gas species of --reactions SPECIES.
Checked<> CheckReactionSpecies(std::string_view species);

// Whether the options given suit the export's format, the groups of
// `model` or (nothing) a csv or json table: --thickness for cfast alone and
// needed there, --material for fds and cfast alone.
Checked<> CheckNamelistOptions(std::optional<FireModel> model, bool thickness, bool materials);

// The material that `text` names in `bank` (a number, digits alone, from 1
// to the count; or a name that one material alone has), for the option
// `option` ("--material", "--thickness"), its number; or the usage error.
Checked<int> ResolveMaterial(const DataBank& bank, std::string_view option, std::string_view text);

// The numbers of `texts` resolved in order, and of `thicknesses` (N=METRES)
// by number; the first usage error when one fails, and when cfast lacks a
// thickness (`hasDefault` false) for a material exported.
struct NamelistMaterials {
  std::vector<int> numbers;           // of `texts`, in order
  std::map<int, double> thicknessOf;  // metres, by number
};
Checked<NamelistMaterials> ResolveNamelistMaterials(
    const DataBank& bank, const std::vector<std::string>& texts,
    const std::vector<std::pair<std::string, double>>& thicknesses, bool cfast, bool hasDefault);

}  // namespace peltori::pelbank
