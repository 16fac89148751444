#include "pelbank/namelist_arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "pelbank/messages.h"

namespace peltori::pelbank {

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

std::optional<std::string> ParseThicknessOption(std::string_view text, std::string& material,
                                                double& metres) {
  // METRES holds no '=', a name may: the last '=' parts them.
  size_t equals = text.rfind('=');
  material.clear();
  if (equals == std::string_view::npos) return ParseThickness(text, metres);
  material = std::string(text.substr(0, equals));
  if (material.empty()) return "--thickness N=METRES needs a material number or name before =";
  return ParseThickness(text.substr(equals + 1), metres);
}

std::optional<std::string> ReactionSpeciesProblem(std::string_view species, bool missing) {
  constexpr size_t MaxSpecies = 30;
  if (missing) return "--reactions needs the gas species that the input's &REAC burns";
  bool printable =
      std::all_of(species.begin(), species.end(), [](char c) { return c >= ' ' && c <= '~'; });
  if (!species.empty() && species.size() <= MaxSpecies && printable &&
      species.find_first_not_of(' ') != std::string_view::npos)
    return std::nullopt;
  return "--reactions takes a gas species of 1 to " + std::to_string(MaxSpecies) +
         " printable ASCII characters, not " + QuotedWhole(species);
}

std::optional<std::string> NamelistOptionsProblem(std::optional<FireModel> model, bool thickness,
                                                  bool materials) {
  const bool cfast = model == FireModel::Cfast;
  if (thickness && !cfast) return "--thickness is for --format cfast";
  if (materials && !model) return "--material is for --format fds or cfast";
  if (cfast && !thickness) return "--format cfast needs --thickness METRES";
  return std::nullopt;
}

std::optional<std::string> ResolveMaterial(const DataBank& bank, std::string_view option,
                                           std::string_view text, int& number) {
  const std::string given(option);
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && value >= 1 && value <= bank.count) {
      number = value;
      return std::nullopt;
    }
    std::string what = given + " " + std::string(text) + ": the bank holds ";
    return what +
           (bank.count == 0 ? "no material" : "materials 1 to " + std::to_string(bank.count));
  }
  std::vector<int> named;
  for (int i = 1; i <= bank.count; ++i)
    if (WithoutPadding(bank.slot(i).name.view()) == WithoutPadding(text)) named.push_back(i);
  if (named.size() == 1) {
    number = named.front();
    return std::nullopt;
  }
  std::string what = given + " " + Quoted(text) + ": ";
  if (named.empty()) return what + "no material has that name; give its number";
  what += "materials";
  for (size_t i = 0; i < named.size(); ++i)
    what += (i == 0 ? " " : i + 1 == named.size() ? " and " : ", ") + std::to_string(named[i]);
  return what + " have that name; give the number";
}

std::optional<std::string> ResolveNamelistMaterials(
    const DataBank& bank, const std::vector<std::string>& texts,
    const std::vector<std::pair<std::string, double>>& thicknesses, bool cfast, bool hasDefault,
    std::vector<int>& numbers, std::map<int, double>& thicknessOf) {
  for (const std::string& text : texts) {
    int number = 0;
    if (std::optional<std::string> problem = ResolveMaterial(bank, "--material", text, number))
      return problem;
    numbers.push_back(number);
  }
  for (const auto& [text, metres] : thicknesses) {
    int number = 0;
    if (std::optional<std::string> problem = ResolveMaterial(bank, "--thickness", text, number))
      return problem;
    if (thicknessOf.count(number))
      return "--thickness " + text + "=: material " + std::to_string(number) + " " +
             Quoted(bank.slot(number).name.view()) + " is given a thickness twice";
    thicknessOf[number] = metres;
  }
  if (!cfast || hasDefault) return std::nullopt;
  auto lacks = [&](int number) { return thicknessOf.count(number) == 0; };
  for (int number = 1; number <= bank.count; ++number) {
    bool exported =
        numbers.empty() || std::find(numbers.begin(), numbers.end(), number) != numbers.end();
    if (exported && lacks(number))
      return "--format cfast needs --thickness METRES: material " + std::to_string(number) + " " +
             Quoted(bank.slot(number).name.view()) + " has no thickness of its own";
  }
  return std::nullopt;
}

}  // namespace peltori::pelbank
