#include "pelbank/namelist_export.h"

#include <array>
#include <charconv>
#include <map>
#include <span>
#include <string_view>

#include "bank/property_catalogue.h"
#include "pelbank/bank_access.h"
#include "pelbank/columns.h"
#include "pelbank/messages.h"
#include "pelbank/physical_rules.h"

namespace peltori::pelbank {

namespace {

// A number parameter of the group: the bank item it comes from (0: the
// thickness asked for) and the divisor from the bank's unit to the model's.
struct NumberParameter {
  std::string_view name;
  int item;
  double divisor;
  bool required;  // false: left out of the group when 0 or less
};

// A text parameter and the number of characters the model's variable holds.
struct TextParameter {
  std::string_view name;
  size_t width;
};

struct ModelTable {
  std::string_view label;
  TextParameter id;    // from the name
  TextParameter text;  // from the comment
  std::span<const NumberParameter> numbers;
};

constexpr int Thickness = 0;

// FDS: W/(m K), kJ/(kg K), kg/m3. ID is CHARACTER(60), FYI CHARACTER(200).
constexpr std::array<NumberParameter, 4> FdsNumbers{{
    {"CONDUCTIVITY", 1, 1, true},
    {"SPECIFIC_HEAT", 2, 1000, true},
    {"DENSITY", 3, 1, true},
    {"EMISSIVITY", 4, 1, false},
}};

// CFAST: W/(m K), kJ/(kg K), kg/m3, m. ID and MATERIAL hold 64 characters.
// CFAST takes the conductivity as it stands, in W/(m K), and only the
// specific heat in kJ/(kg K): its guide's unit column says kW/(m K), but its
// own example (concrete, CONDUCTIVITY = 1.75) and the model's reading of the
// group are in W/(m K); a value divided by 1000 would make every wall a
// thousand times better an insulator than it is.
constexpr std::array<NumberParameter, 5> CfastNumbers{{
    {"CONDUCTIVITY", 1, 1, true},
    {"SPECIFIC_HEAT", 2, 1000, true},
    {"DENSITY", 3, 1, true},
    {"THICKNESS", Thickness, 1, true},
    {"EMISSIVITY", 4, 1, false},
}};

constexpr ModelTable Fds{"FDS", {"ID", 60}, {"FYI", 200}, FdsNumbers};
constexpr ModelTable Cfast{"CFAST", {"ID", 64}, {"MATERIAL", 64}, CfastNumbers};

// The values that have no parameter in a plain material group, written on
// the comment line before it: heats of combustion and vaporization,
// ignition temperature, soot and CO fractions.
constexpr std::array<int, 5> CombustionItems{8, 9, 17, 13, 12};

// The catalogue's unit of `item`: what its description holds in
// parentheses, or the whole description where it has none (FS, FCO).
std::string UnitOf(int item) {
  std::string description(WithoutPadding(PropertyCatalogue(item).description.view()));
  size_t open = description.rfind('(');
  size_t close = description.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return description;
  return description.substr(open + 1, close - open - 1);
}

// The shortest text that reads back as `value`, with the exponent letter E.
std::string NumberText(double value) {
  std::array<char, 32> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), result.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

// Every byte that is not printable ASCII (blank to tilde) becomes ?; true
// when one did. Control bytes would otherwise end a line of the file or
// reach the model's reader unseen.
bool ReplaceUnprintable(std::string& text) {
  bool replaced = false;
  for (char& c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E) {
      c = '?';
      replaced = true;
    }
  }
  return replaced;
}

// `text` in apostrophes, each apostrophe inside doubled, as Fortran reads it.
std::string Apostrophed(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out.push_back(c);
    if (c == '\'') out.push_back('\'');
  }
  out.push_back('\'');
  return out;
}

struct Writer {
  const DataBank& bank;
  const NamelistRequest& request;
  const ModelTable& model;
  NamelistExport result;
  std::map<std::string, int> written;  // ID -> number of the material that has it

  void warn(int number, const std::string& what) {
    result.warnings.push_back(MaterialWords(bank, number) + ": " + what);
  }

  // The name or comment of material `number` as the parameter holds it.
  std::string textOf(int number, std::string_view stored, std::string_view field,
                     const TextParameter& parameter) {
    std::string text(WithoutPadding(stored));
    if (ReplaceUnprintable(text))
      warn(number, "its " + std::string(field) +
                       " has bytes that are not printable ASCII, written as ? in " +
                       std::string(parameter.name));
    if (text.size() > parameter.width) {
      text.resize(parameter.width);
      warn(number, "its " + std::string(field) + " is cut to the " +
                       std::to_string(parameter.width) + " characters that " +
                       std::string(model.label) + "'s " + std::string(parameter.name) + " holds");
    }
    return text;
  }

  double valueOf(const MaterialRecord& m, const NumberParameter& p) const {
    return p.item == Thickness ? request.thickness : m.values[p.item];
  }

  // The required values that are 0 or negative, as "ZJOZZ is 0"; empty
  // when the material can be written.
  std::string missingValues(const MaterialRecord& m) const {
    std::string missing;
    for (const NumberParameter& p : model.numbers) {
      if (!p.required || p.item == Thickness || m.values[p.item] > 0) continue;
      if (!missing.empty()) missing += ", ";
      missing += ItemColumn(p.item) + " is " + NumberText(m.values[p.item]);
    }
    return missing;
  }

  void material(int number) {
    const MaterialRecord& m = bank.slot(number);
    std::string missing = missingValues(m);
    if (!missing.empty()) {
      warn(number,
           "left out: " + missing + " (conductivity, specific heat and density must be above 0)");
      result.status = 1;
      return;
    }
    // A value that breaks a physical rule is written as it stands, with a word.
    for (int item = 1; item <= ValuesPerMaterial; ++item)
      if (std::optional<RuleBreach> breach = RangeBreach(item, m.values[item]))
        warn(number, breach->what);
    std::string id = textOf(number, m.name.view(), "name", model.id);
    auto earlier = written.find(id);
    if (earlier != written.end()) {
      std::string first = std::to_string(earlier->second);
      id += " " + std::to_string(number);
      warn(number, "its ID is that of material " + first + ", written as " + Apostrophed(id));
    }
    written.emplace(id, number);
    std::string text = textOf(number, m.comment.view(), "comment", model.text);

    std::string comment = "! " + std::string(WithoutPadding(m.name.view()));
    ReplaceUnprintable(comment);
    comment += ":";
    for (size_t i = 0; i < CombustionItems.size(); ++i) {
      int item = CombustionItems[i];
      comment += (i == 0 ? " " : ", ") + ItemColumn(item) + " " + NumberText(m.values[item]) + " " +
                 UnitOf(item);
    }
    result.text += comment + "\n";

    std::string group = "&MATL " + std::string(model.id.name) + "=" + Apostrophed(id);
    group += ", " + std::string(model.text.name) + "=" + Apostrophed(text);
    for (const NumberParameter& p : model.numbers) {
      double value = valueOf(m, p);
      if (!p.required && value <= 0) continue;
      group += ", " + std::string(p.name) + "=" + NumberText(value / p.divisor);
    }
    result.text += group + " /\n";
  }
};

}  // namespace

NamelistExport ExportNamelist(const DataBank& bank, const NamelistRequest& request) {
  const ModelTable& model = request.model == FireModel::Cfast ? Cfast : Fds;
  Writer writer{bank, request, model, {}, {}};
  std::string where = request.directory.empty() ? "the current directory" : request.directory;
  std::string heading = "! PELTORI data bank in " + where;
  ReplaceUnprintable(heading);
  writer.result.text = heading + ": " + std::string(model.label) + " material groups\n";
  if (request.materials.empty()) {
    for (int number = 1; number <= bank.count; ++number) writer.material(number);
  } else {
    for (int number : request.materials) writer.material(number);
  }
  return writer.result;
}

}  // namespace peltori::pelbank
