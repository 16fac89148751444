/*
 * Checks the options of the material group formats and turns their texts into numbers.
 * ParseThicknessOption works on text alone: it splits off a material and hands the rest to
 * ParseThickness. ResolveNamelistMaterials needs the bank as well, and looks up each material
 * through ResolveMaterial. A function stops at its first problem and returns it, so one usage
 * error is told at a time.
 */
#include "pelbank/formats/namelist_arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "pelbank/formats/messages.h"

namespace peltori::pelbank {

Checked<double> ParseThickness(std::string_view text) {
  // from_chars reads no sign, blank or letter other than an exponent's, but
  // it does read "inf" and "nan" and gives out-of-range for 1e999: none of
  // these is a thickness.
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the test of `end` refuses "0.02m".
  // The last test refuses 0 and -0.5.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      !(value > 0))
    return Problem{"--thickness must be a positive number of metres, not " + QuotedWhole(text)};
  return value;
}

Checked<ThicknessOption> ParseThicknessOption(std::string_view text) {
  // METRES holds no '=', a name may: the last '=' parts them.
  size_t equals = text.rfind('=');
  // "A=B=0.02" gives material "A=B" and 0.02 metres. "=0.02" is refused, because an empty material
  // marks the default thickness.
  ThicknessOption option;
  if (equals != std::string_view::npos) {
    option.material = std::string(text.substr(0, equals));
    if (option.material.empty())
      return Problem{"--thickness N=METRES needs a material number or name before ="};
    text = text.substr(equals + 1);
  }
  Checked<double> metres = ParseThickness(text);
  if (!metres) return metres.problem();
  option.metres = metres.value();
  return option;
}

Checked<> CheckReactionSpecies(std::string_view species) {
  constexpr size_t MaxSpecies = 30;
  // A byte of 0x80 or more fails one of the two comparisons whether char is signed or not.
  bool printable =
      std::all_of(species.begin(), species.end(), [](char c) { return c >= ' ' && c <= '~'; });
  if (!species.empty() && species.size() <= MaxSpecies && printable &&
      species.find_first_not_of(' ') != std::string_view::npos)
    return {};
  return Problem{"--reactions takes a gas species of 1 to " + std::to_string(MaxSpecies) +
                 " printable ASCII characters, not " + QuotedWhole(species)};
}

Checked<> CheckNamelistOptions(std::optional<FireModel> model, bool thickness, bool materials) {
  // An empty `model` (a csv or json table) equals no FireModel, so `cfast` is false and
  // --thickness is refused there too.
  const bool cfast = model == FireModel::Cfast;
  if (thickness && !cfast) return Problem{"--thickness is for --format cfast"};
  if (materials && !model) return Problem{"--material is for --format fds or cfast"};
  if (cfast && !thickness) return Problem{"--format cfast needs --thickness METRES"};
  return {};
}

Checked<int> ResolveMaterial(const DataBank& bank, std::string_view option, std::string_view text) {
  const std::string given(option);
  // Digits alone are a number and are not looked up as a name, so a material whose name is all
  // digits can be given only by its number. A value too large for int fails in from_chars and ends
  // in the same message as one outside the bank.
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && value >= 1 && value <= bank.count) return value;
    std::string what = given + " " + std::string(text) + ": the bank holds ";
    return Problem{
        what + (bank.count == 0 ? "no material" : "materials 1 to " + std::to_string(bank.count))};
  }
  std::vector<int> named;
  for (int i = 1; i <= bank.count; ++i)
    if (WithoutPadding(bank.slot(i).name.view()) == WithoutPadding(text)) named.push_back(i);
  if (named.size() == 1) return named.front();
  std::string what = given + " " + Quoted(text) + ": ";
  if (named.empty()) return Problem{what + "no material has that name; give its number"};
  what += "materials";
  // Numbers 2, 5 and 9 read "materials 2, 5 and 9".
  for (size_t i = 0; i < named.size(); ++i)
    what += (i == 0 ? " " : i + 1 == named.size() ? " and " : ", ") + std::to_string(named[i]);
  return Problem{what + " have that name; give the number"};
}

Checked<NamelistMaterials> ResolveNamelistMaterials(
    const DataBank& bank, const std::vector<std::string>& texts,
    const std::vector<std::pair<std::string, double>>& thicknesses, bool cfast, bool hasDefault) {
  NamelistMaterials resolved;
  std::vector<int>& numbers = resolved.numbers;
  std::map<int, double>& thicknessOf = resolved.thicknessOf;
  for (const std::string& text : texts) {
    Checked<int> number = ResolveMaterial(bank, "--material", text);
    if (!number) return number.problem();
    numbers.push_back(number.value());
  }
  for (const auto& [text, metres] : thicknesses) {
    Checked<int> resolvedNumber = ResolveMaterial(bank, "--thickness", text);
    if (!resolvedNumber) return resolvedNumber.problem();
    const int number = resolvedNumber.value();
    // Compared by resolved number, not by text, so one material given once by number and once by
    // name is still caught as a duplicate.
    if (thicknessOf.count(number))
      return Problem{"--thickness " + text + "=: material " + std::to_string(number) + " " +
                     Quoted(bank.slot(number).name.view()) + " is given a thickness twice"};
    thicknessOf[number] = metres;
  }
  // With a default, or outside cfast, no material can lack a thickness that the export needs.
  if (!cfast || hasDefault) return resolved;
  auto lacks = [&](int number) { return thicknessOf.count(number) == 0; };
  for (int number = 1; number <= bank.count; ++number) {
    // Empty `numbers` means that the whole bank is exported. With `numbers` holding only 2, a
    // thickness for material 2 is enough, whatever the others lack.
    bool exported =
        numbers.empty() || std::find(numbers.begin(), numbers.end(), number) != numbers.end();
    if (exported && lacks(number))
      return Problem{"--format cfast needs --thickness METRES: material " + std::to_string(number) +
                     " " + Quoted(bank.slot(number).name.view()) + " has no thickness of its own"};
  }
  return resolved;
}

}  // namespace peltori::pelbank
