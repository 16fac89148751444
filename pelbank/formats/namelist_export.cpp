#include "pelbank/formats/namelist_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <span>
#include <string_view>

#include "bank/bank_files.h"
#include "pelbank/formats/columns.h"
#include "pelbank/formats/messages.h"
#include "pelbank/formats/namelist_models.h"
#include "pelbank/formats/physical_rules.h"

namespace peltori::pelbank {

namespace {

// The values that have no parameter in a plain material group, written on
// the comment line before it in the models' units: heats of combustion and
// vaporization (J/kg to kJ/kg), ignition temperature (K to degrees C), soot
// and CO fractions.
struct CommentValue {
  int item;
  std::string_view unit;  // empty: a fraction, which has none
};
constexpr std::array<CommentValue, 5> CommentValues{{
    {8, "KJ/KG"},
    {9, "KJ/KG"},
    {17, "DEG C"},
    {13, ""},
    {12, ""},
}};
constexpr int IgnitionItem = 17;

// The five digits that the bank keeps of `value` (as PELDAT holds them),
// as mantissa times ten to `scale`.
struct Decimal {
  long long mantissa = 0;
  long scale = 0;
};

Decimal BankDigits(double value) {
  // ".17900E+08", "-.5000E+00", ".99999+305": a point, digits, an exponent.
  std::string text = ValueFieldText(value);
  size_t point = text.find('.');
  size_t end = text.find_first_of("E+-", point + 1);
  Decimal d;
  for (size_t i = point + 1; i < end; ++i) d.mantissa = d.mantissa * 10 + (text[i] - '0');
  if (text[0] == '-') d.mantissa = -d.mantissa;
  size_t exponent = text[end] == 'E' ? end + 1 : end;
  d.scale = std::stol(text.substr(exponent)) - static_cast<long>(end - point - 1);
  return d;
}

double ToDouble(const Decimal& d) {
  std::string text = std::to_string(d.mantissa) + "E" + std::to_string(d.scale);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// A value of the comment line in the model's unit, worked out on the five
// digits that the bank keeps, so that they come out as they read (.57315E+03 K
// is 300 C, .17900E+08 J/kg is 17900 kJ/kg): kJ for J, degrees Celsius for
// kelvin, a fraction as it stands.
double InModelUnit(double value, int item) {
  Decimal d = BankDigits(value);
  if (item != IgnitionItem) {
    if (item == 8 || item == 9) d.scale -= 3;
    return ToDouble(d);
  }
  // 273.15 is 27315 times ten to -2; both at the smaller scale, when that
  // keeps the mantissa within 64 bits.
  constexpr long long Ice = 27315;
  long scale = std::min(d.scale, -2L);
  long up = d.scale - scale, iceUp = -2 - scale;
  if (up > 13 || iceUp > 13) return value - 273.15;  // 273.15 is lost in the value, or it in 273.15
  long long tens[14] = {1};
  for (int i = 1; i < 14; ++i) tens[i] = tens[i - 1] * 10;
  return ToDouble({d.mantissa * tens[up] - Ice * tens[iceUp], scale});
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

// Ten to the power `shift`: the divisor from the bank's unit to the model's.
double Divisor(int shift) {
  double divisor = 1;
  for (int i = 0; i < shift; ++i) divisor *= 10;
  return divisor;
}

struct Writer {
  const DataBank& bank;
  const NamelistRequest& request;
  const ModelTable& model;
  NamelistExport result;
  std::set<std::string> written;  // the IDs written so far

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

  double thicknessOf(int number) const {
    auto own = request.thicknessOf.find(number);
    return own != request.thicknessOf.end() ? own->second : request.thickness;
  }

  double valueOf(int number, const MaterialRecord& m, const NumberParameter& p) const {
    return p.item == ThicknessItem ? thicknessOf(number) : m.values[p.item];
  }

  // The required values that are 0 or negative, as "ZJOZZ is 0"; empty
  // when the material can be written.
  std::string missingValues(const MaterialRecord& m) const {
    std::string missing;
    for (const NumberParameter& p : model.numbers) {
      if (!p.required || p.item == ThicknessItem || m.values[p.item] > 0) continue;
      if (!missing.empty()) missing += ", ";
      missing += ItemColumn(p.item) + " is " + NumberText(m.values[p.item]);
    }
    return missing;
  }

  // An ID not written before: `id` itself, or `id` with " N" appended (N
  // from 2 up, the ID cut to make room), with a warning.
  std::string distinctId(int number, std::string id) {
    if (written.count(id)) {
      for (int n = 2;; ++n) {
        std::string suffix = " ";  // appended: GCC 12 bug 105329, a false -Wrestrict
        suffix += std::to_string(n);
        std::string candidate =
            id.substr(0, std::min(id.size(), model.id.width - suffix.size())) + suffix;
        if (written.count(candidate)) continue;
        id = candidate;
        warn(number, "its ID is taken, written as " + Apostrophed(id));
        break;
      }
    }
    written.insert(id);
    return id;
  }

  // "! NAME: QF 17900 KJ/KG, ..." with the values that are not 0; empty
  // when all are.
  static std::string commentLine(const MaterialRecord& m) {
    std::string values;
    for (const CommentValue& v : CommentValues) {
      double value = m.values[v.item];
      if (value == 0) continue;
      values += (values.empty() ? " " : ", ") + ItemColumn(v.item) + " " +
                NumberText(InModelUnit(value, v.item));
      if (!v.unit.empty()) {  // appended: GCC 12 bug 105329, a false -Wrestrict
        values += ' ';
        values += v.unit;
      }
    }
    if (values.empty()) return "";
    std::string line = "! " + std::string(WithoutPadding(m.name.view())) + ":" + values;
    ReplaceUnprintable(line);
    return line + "\n";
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
      if (std::optional<RuleBreach> breach = RangeBreach(m, item)) warn(number, breach->what);
    std::string id = distinctId(number, textOf(number, m.name.view(), "name", model.id));
    std::string text = textOf(number, m.comment.view(), "comment", model.text);
    result.text += commentLine(m);

    std::string group = "&MATL " + std::string(model.id.name) + "=" + Apostrophed(id);
    group += ", " + std::string(model.text.name) + "=" + Apostrophed(text);
    for (const NumberParameter& p : model.numbers) {
      double value = valueOf(number, m, p);
      if (!p.required && value <= 0) continue;
      group += ", " + std::string(p.name) + "=" + NumberText(value / Divisor(p.shift));
    }
    result.text += group + " /\n";
  }
};

}  // namespace

NamelistExport ExportNamelist(const DataBank& bank, const NamelistRequest& request) {
  const ModelTable& model = TableOf(request.model);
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
