// The command line of the FDS and CFAST export formats:
//
//   --thickness METRES    cfast only, and needed there: a positive decimal
//                         number (digits, an optional point and exponent)
//   --material N          fds and cfast, repeatable: a material number,
//                         1 to the bank's count once the bank is loaded
//
// Each check gives the words of a usage error, or nothing when all is well.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace peltori::pelbank {

// Whether `format` writes namelist groups (fds, cfast).
bool NamelistFormat(std::string_view format);

// The thickness that `text` gives, or why it gives none.
std::optional<std::string> ParseThickness(std::string_view text, double& metres);
// The material number that `text` gives (not yet checked against a bank).
std::optional<std::string> ParseMaterialNumber(std::string_view text, int& number);

// Whether the options given suit the format: --thickness for cfast alone
// and needed there, --material for fds and cfast alone.
std::optional<std::string> NamelistOptionsProblem(std::string_view format, bool thickness,
                                                  bool materials);

// Whether every number names a material of a bank of `count`.
std::optional<std::string> MaterialRangeProblem(const std::vector<int>& numbers, int count);

}  // namespace peltori::pelbank
