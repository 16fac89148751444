#include "pelbank/export.h"

#include "pelbank/columns.h"
#include "pelbank/csv.h"
#include "pelbank/json.h"

namespace peltori::pelbank {

std::string ExportCsv(const DataBank& bank) {
  std::string out;
  out +=
      std::string(NumberColumn) + "," + std::string(NameColumn) + "," + std::string(CommentColumn);
  for (int item = 1; item <= ValuesPerMaterial; ++item) out += "," + ItemColumn(item);
  out += "\r\n";
  for (int i = 1; i <= bank.count; ++i) {
    const MaterialRecord& m = bank.slot(i);
    out += std::to_string(i) + "," + CsvQuoted(m.name.view()) + "," + CsvQuoted(m.comment.view());
    for (int item = 1; item <= ValuesPerMaterial; ++item) out += "," + CsvValueText(m.values[item]);
    out += "\r\n";
  }
  return out;
}

std::string ExportJson(const DataBank& bank) {
  if (bank.count == 0) return "[]\n";
  std::string out = "[\n";
  for (int i = 1; i <= bank.count; ++i) {
    const MaterialRecord& m = bank.slot(i);
    out += "{" + JsonString(NumberColumn) + ":" + std::to_string(i);
    out += "," + JsonString(NameColumn) + ":" + JsonString(m.name.view());
    out += "," + JsonString(CommentColumn) + ":" + JsonString(m.comment.view());
    for (int item = 1; item <= ValuesPerMaterial; ++item)
      out += "," + JsonString(ItemColumn(item)) + ":" + JsonValueText(m.values[item]);
    out += i < bank.count ? "},\n" : "}\n";
  }
  out += "]\n";
  return out;
}

}  // namespace peltori::pelbank
