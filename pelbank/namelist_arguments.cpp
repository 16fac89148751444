#include "pelbank/namelist_arguments.h"

#include <charconv>
#include <cmath>

namespace peltori::pelbank {

bool NamelistFormat(std::string_view format) { return format == "fds" || format == "cfast"; }

std::optional<std::string> ParseThickness(std::string_view text, double& metres) {
  // from_chars reads no sign, blank or letter other than an exponent's, but
  // it does read "inf" and "nan" and gives out-of-range for 1e999: none of
  // these is a thickness.
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      !(value > 0))
    return "--thickness must be a positive number of metres, not \"" + std::string(text) + "\"";
  metres = value;
  return std::nullopt;
}

std::optional<std::string> ParseMaterialNumber(std::string_view text, int& number) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    return "--material needs a material number, not \"" + std::string(text) + "\"";
  number = value;
  return std::nullopt;
}

std::optional<std::string> NamelistOptionsProblem(std::string_view format, bool thickness,
                                                  bool materials) {
  if (thickness && format != "cfast") return "--thickness is for --format cfast";
  if (materials && !NamelistFormat(format)) return "--material is for --format fds or cfast";
  if (format == "cfast" && !thickness) return "--format cfast needs --thickness METRES";
  return std::nullopt;
}

std::optional<std::string> MaterialRangeProblem(const std::vector<int>& numbers, int count) {
  for (int n : numbers) {
    if (n >= 1 && n <= count) continue;
    std::string what = "--material " + std::to_string(n) + ": the bank holds ";
    return what + (count == 0 ? "no material" : "materials 1 to " + std::to_string(count));
  }
  return std::nullopt;
}

}  // namespace peltori::pelbank
