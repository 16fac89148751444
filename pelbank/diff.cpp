#include "pelbank/diff.h"

#include <map>

#include "bank/bank_files.h"
#include "bank/property_catalogue.h"
#include "pelbank/formats/columns.h"
#include "pelbank/formats/csv.h"
#include "pelbank/formats/json.h"
#include "pelbank/formats/messages.h"

namespace peltori::pelbank {

namespace {

using Kind = BankDifference::Kind;

std::string NameOf(const MaterialRecord& m) { return std::string(WithoutPadding(m.name.view())); }

// What changed between two materials of one name, in item order.
void Changes(const DataBank& first, int i, const DataBank& second, int j,
             std::vector<BankDifference>& out) {
  const MaterialRecord& a = first.slot(i);
  const MaterialRecord& b = second.slot(j);
  BankDifference d{Kind::Changed, NameOf(b), i, j};
  if (i != j) {
    d.kind = Kind::Moved;
    out.push_back(d);
    d.kind = Kind::Changed;
  }
  if (a.comment != b.comment) {
    d.before = WithoutPadding(a.comment.view());
    d.after = WithoutPadding(b.comment.view());
    out.push_back(d);
  }
  for (int item = 1; item <= ValuesPerMaterial; ++item) {
    d.item = item;
    d.before = ValueFieldText(a.values[item]);
    d.after = ValueFieldText(b.values[item]);
    d.valueBefore = a.values[item];
    d.valueAfter = b.values[item];
    if (d.before != d.after) out.push_back(d);
  }
}

const char* KindWord(Kind kind) {
  switch (kind) {
    case Kind::Added: return "added";
    case Kind::Removed: return "removed";
    case Kind::Moved: return "moved";
    case Kind::Changed: return "changed";
  }
  return "";
}

std::string KeyOf(const BankDifference& d) {
  if (d.kind != Kind::Changed) return "";
  return d.item == 0 ? std::string(CommentColumn) : ItemColumn(d.item);
}

// A number cell: empty (CSV) or null (JSON) for none.
std::string NumberCell(int number, const char* none) {
  return number == 0 ? none : std::to_string(number);
}

}  // namespace

std::vector<BankDifference> DiffBanks(const DataBank& first, const DataBank& second) {
  // Each name's materials in the first bank, in their order, and how many
  // of them the second bank has matched so far.
  std::map<std::string, std::vector<int>> inFirst;
  for (int i = 1; i <= first.count; ++i) inFirst[NameOf(first.slot(i))].push_back(i);
  std::map<std::string, size_t> matched;
  std::vector<bool> firstMatched(static_cast<size_t>(first.count) + 1, false);

  std::vector<BankDifference> out;
  for (int j = 1; j <= second.count; ++j) {
    std::string name = NameOf(second.slot(j));
    size_t& seen = matched[name];
    auto candidates = inFirst.find(name);
    if (candidates == inFirst.end() || seen >= candidates->second.size()) {
      out.push_back({Kind::Added, name, 0, j});
      continue;
    }
    int i = candidates->second[seen++];
    firstMatched[static_cast<size_t>(i)] = true;
    Changes(first, i, second, j, out);
  }
  for (int i = 1; i <= first.count; ++i)
    if (!firstMatched[static_cast<size_t>(i)])
      out.push_back({Kind::Removed, NameOf(first.slot(i)), i, 0});
  return out;
}

std::string DiffLines(const std::vector<BankDifference>& differences) {
  std::string out;
  for (const BankDifference& d : differences) {
    std::string name = Quoted(d.name);
    out.append(KindWord(d.kind)).append(": ");
    switch (d.kind) {
      case Kind::Added: out += std::to_string(d.number2) + " " + name; break;
      case Kind::Removed: out += std::to_string(d.number1) + " " + name; break;
      case Kind::Moved:
        out += name + " " + std::to_string(d.number1) + " -> " + std::to_string(d.number2);
        break;
      case Kind::Changed:
        out += name + ": " + KeyOf(d);
        if (d.item == 0) {
          out += " " + Quoted(d.before) + " -> " + Quoted(d.after);
          break;
        }
        if (d.item <= PropertiesInUse)
          out.append(" ").append(WithoutPadding(PropertyCatalogue(d.item).description.view()));
        out += " " + d.before + " -> " + d.after;
        break;
    }
    out += "\n";
  }
  return out;
}

std::string DiffCsv(const std::vector<BankDifference>& differences) {
  std::string out = "CHANGE,NAME,NUMBER1,NUMBER2,KEY,OLD,NEW\r\n";
  for (const BankDifference& d : differences) {
    out.append(KindWord(d.kind)).append(",").append(CsvQuoted(d.name));
    out.append(",").append(NumberCell(d.number1, "")).append(",");
    out.append(NumberCell(d.number2, "")).append(",").append(KeyOf(d)).append(",");
    if (d.kind == Kind::Changed && d.item == 0)
      out.append(CsvQuoted(d.before)).append(",").append(CsvQuoted(d.after));
    else if (d.kind == Kind::Changed)
      out.append(CsvValueText(d.valueBefore)).append(",").append(CsvValueText(d.valueAfter));
    else
      out.append(",");
    out.append("\r\n");
  }
  return out;
}

std::string DiffJson(const std::vector<BankDifference>& differences) {
  if (differences.empty()) return "[]\n";
  std::string out = "[\n";
  for (size_t k = 0; k < differences.size(); ++k) {
    const BankDifference& d = differences[k];
    out.append("{\"CHANGE\":").append(JsonString(KindWord(d.kind)));
    out.append(",\"NAME\":").append(JsonString(d.name));
    out.append(",\"NUMBER1\":").append(NumberCell(d.number1, "null"));
    out.append(",\"NUMBER2\":").append(NumberCell(d.number2, "null"));
    out.append(",\"KEY\":").append(d.kind == Kind::Changed ? JsonString(KeyOf(d)) : "null");
    out.append(",\"OLD\":");
    if (d.kind == Kind::Changed && d.item == 0)
      out.append(JsonString(d.before)).append(",\"NEW\":").append(JsonString(d.after));
    else if (d.kind == Kind::Changed)
      out.append(JsonValueText(d.valueBefore))
          .append(",\"NEW\":")
          .append(JsonValueText(d.valueAfter));
    else
      out.append("null,\"NEW\":null");
    out.append(k + 1 < differences.size() ? "},\n" : "}\n");
  }
  out.append("]\n");
  return out;
}

}  // namespace peltori::pelbank
