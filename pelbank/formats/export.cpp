#include "pelbank/formats/export.h"

#include "pelbank/formats/columns.h"
#include "pelbank/formats/csv.h"
#include "pelbank/formats/json.h"

namespace peltori::pelbank {

// Each text is appended to the table in place. `"," + text` would insert
// before a temporary, moving the text once more, and GCC 12 at -O3 takes
// that insert for an overlapping copy (-Wrestrict) though it is none.
std::string ExportCsv(const DataBank& bank, char delimiter) {
  const std::string between(1, delimiter);
  auto valueText = delimiter == ',' ? CsvValueText : DecimalCommaValueText;
  std::string out;
  out.append(NumberColumn).append(between).append(NameColumn).append(between).append(CommentColumn);
  for (int item = 1; item <= ValuesPerMaterial; ++item)
    out.append(between).append(ItemColumn(item));
  out.append("\r\n");
  for (int i = 1; i <= bank.count; ++i) {
    const MaterialRecord& m = bank.slot(i);
    out.append(std::to_string(i)).append(between).append(CsvQuoted(m.name.view()));
    out.append(between).append(CsvQuoted(m.comment.view()));
    for (int item = 1; item <= ValuesPerMaterial; ++item)
      out.append(between).append(valueText(m.values[item]));
    out.append("\r\n");
  }
  return out;
}

std::string ExportJson(const DataBank& bank) {
  if (bank.count == 0) return "[]\n";
  std::string out = "[\n";
  for (int i = 1; i <= bank.count; ++i) {
    const MaterialRecord& m = bank.slot(i);
    out.append("{").append(JsonString(NumberColumn)).append(":").append(std::to_string(i));
    out.append(",").append(JsonString(NameColumn)).append(":").append(JsonString(m.name.view()));
    out.append(",").append(JsonString(CommentColumn)).append(":");
    out.append(JsonString(m.comment.view()));
    for (int item = 1; item <= ValuesPerMaterial; ++item) {
      out.append(",").append(JsonString(ItemColumn(item))).append(":");
      out.append(JsonValueText(m.values[item]));
    }
    out.append(i < bank.count ? "},\n" : "}\n");
  }
  out.append("]\n");
  return out;
}

}  // namespace peltori::pelbank
