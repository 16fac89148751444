#include "pelbank/formats/namelist_export.h"

#include <algorithm>
#include <array>
#include <set>
#include <span>
#include <string_view>

#include "bank/bank_files.h"
#include "pelbank/formats/columns.h"
#include "pelbank/formats/messages.h"
#include "pelbank/formats/namelist_decimal.h"
#include "pelbank/formats/namelist_models.h"
#include "pelbank/formats/physical_rules.h"

namespace peltori::pelbank {

namespace {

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
      missing += ItemColumn(p.item) + " is " + ShortestNumberText(m.values[p.item]);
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

  // Whether material `m` is written with its reaction: --reactions given,
  // ZKOPY and QVAP set.
  bool reacting(const MaterialRecord& m) const {
    return request.reactionSpecies && m.values[PyrolysisTemperatureItem] != 0 &&
           m.values[HeatOfReactionItem] != 0;
  }

  // "! NAME: &REAC HEAT_OF_COMBUSTION=12530, ...; no FDS parameter: XGAMAS
  // 5.9, ..." with the values that are not 0; empty when all are.
  std::string commentLine(const MaterialRecord& m) const {
    const double qf = m.values[HeatOfCombustionItem];
    const double chi = m.values[CombustionEfficiencyItem];
    std::vector<std::string> parts;
    for (const NamedGroup& g : NamedGroups(request.model)) {
      if (g.reaction && reacting(m)) continue;
      std::string values;
      for (const NamedValue& v : g.values) {
        double value = m.values[v.item];
        if (value == 0) continue;
        std::string text;
        switch (v.unit) {
          case NamedUnit::AsStored: text = ShortestNumberText(value); break;
          case NamedUnit::Kilo: text = ShortestNumberText(KiloOfBankValue(value)); break;
          case NamedUnit::Celsius: text = ShortestNumberText(CelsiusOfBankValue(value)); break;
          case NamedUnit::EffectiveHeat:
            text = chi != 0 ? ShortestNumberText(EffectiveHeatOfBankValues(qf, chi))
                            : ShortestNumberText(KiloOfBankValue(qf)) +
                                  " (CHI not given: QF as complete)";
            break;
        }
        values += (values.empty() ? "" : ", ") + std::string(v.parameter) + "=" + text;
      }
      if (values.empty()) continue;
      std::string part(g.group);
      part += ' ';
      if (!g.before.empty()) part.append(g.before).append(", ");
      part.append(values).append(g.after);
      parts.push_back(std::move(part));
    }
    std::string unnamed;
    for (int item : UnnamedItems(request.model)) {
      double value = m.values[item];
      if (value == 0 || (item == CombustionEfficiencyItem && qf != 0)) continue;
      unnamed += (unnamed.empty() ? "" : ", ") + ItemColumn(item) + " ";
      if (item == HeatOfReactionItem) {
        unnamed += ShortestNumberText(KiloOfBankValue(value));
        unnamed += " KJ/KG";
      } else if (item == PyrolysisTemperatureItem) {
        unnamed += ShortestNumberText(CelsiusOfBankValue(value));
        unnamed += " DEG C";
      } else {
        unnamed += ShortestNumberText(value);
      }
    }
    if (!unnamed.empty())
      parts.push_back("no " + std::string(model.label) + " parameter: " + unnamed);
    if (parts.empty()) return "";
    std::string line = "! " + std::string(WithoutPadding(m.name.view())) + ": ";
    for (size_t i = 0; i < parts.size(); ++i) line.append(i == 0 ? "" : "; ").append(parts[i]);
    ReplaceUnprintable(line);
    return line + "\n";
  }

  // ", N_REACTIONS=1, REFERENCE_TEMPERATURE=..., HEAT_OF_REACTION=...,
  // SPEC_ID='SPECIES', NU_SPEC=1" for a reacting material; empty, with a
  // warning, when --reactions is given and ZKOPY or QVAP is 0.
  std::string reaction(int number, const MaterialRecord& m) {
    if (!request.reactionSpecies) return "";
    if (!reacting(m)) {
      std::string missing;
      for (int item : {PyrolysisTemperatureItem, HeatOfReactionItem})
        if (m.values[item] == 0)
          missing += (missing.empty() ? "" : ", ") + ItemColumn(item) + " is 0";
      warn(number, "written inert: " + missing);
      return "";
    }
    std::string text = ", " + std::string(ReactionCount) + "=1";
    text += ", " + std::string(ReferenceTemperature) + "=" +
            ShortestNumberText(CelsiusOfBankValue(m.values[PyrolysisTemperatureItem]));
    text += ", " + std::string(HeatOfReaction) + "=" +
            ShortestNumberText(KiloOfBankValue(m.values[HeatOfReactionItem]));
    text += ", SPEC_ID=" + Apostrophed(*request.reactionSpecies) + ", NU_SPEC=1";
    return text;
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
      group += ", " + std::string(p.name) + "=" + ShortestNumberText(value / Divisor(p.shift));
    }
    result.text += group + reaction(number, m) + " /\n";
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
