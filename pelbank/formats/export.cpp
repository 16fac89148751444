#include "pelbank/formats/export.h"

#include "pelbank/formats/columns.h"
#include "pelbank/formats/csv.h"
#include "pelbank/formats/json.h"
#include "pelbank/formats/messages.h"

namespace peltori::pelbank {

// Each text is appended to the table in place. `"," + text` would insert
// before a temporary, moving the text once more, and GCC 12 at -O3 takes
// that insert for an overlapping copy (-Wrestrict) though it is none.
std::string ExportCsv(const DataBank& bank, char delimiter, const ExportColumns& columns) {
  const std::string between(1, delimiter);
  auto valueText = delimiter == ',' ? CsvValueText : DecimalCommaValueText;
  std::string out;
  out.append(NumberColumn).append(between).append(NameColumn).append(between).append(CommentColumn);
  for (int item : columns.after)
    if (item != 0) out.append(between).append(ItemColumn(item));
  out.append("\r\n");
  for (int i = 1; i <= bank.count; ++i) {
    const MaterialRecord& m = bank.slot(i);
    out.append(std::to_string(i)).append(between).append(CsvQuoted(WithoutPadding(m.name.view())));
    out.append(between).append(CsvQuoted(WithoutPadding(m.comment.view())));
    for (int item : columns.after)
      if (item != 0) out.append(between).append(valueText(m.values[item]));
    out.append("\r\n");
  }
  return out;
}

std::string ExportJson(const DataBank& bank, const ExportColumns& columns) {
  if (bank.count == 0) return "[]\n";
  std::string out = "[\n";
  for (int i = 1; i <= bank.count; ++i) {
    const MaterialRecord& m = bank.slot(i);
    out.append("{");
    // Without --columns NUMBER comes first, as the table's first column.
    size_t next = 0;
    if (!columns.given && !columns.after.empty() && columns.after[0] == 0) {
      out.append(JsonString(NumberColumn)).append(":").append(std::to_string(i)).append(",");
      next = 1;
    }
    out.append(JsonString(NameColumn))
        .append(":")
        .append(JsonString(WithoutPadding(m.name.view())));
    out.append(",").append(JsonString(CommentColumn)).append(":");
    out.append(JsonString(WithoutPadding(m.comment.view())));
    for (; next < columns.after.size(); ++next) {
      int item = columns.after[next];
      if (item == 0) {
        out.append(",").append(JsonString(NumberColumn)).append(":").append(std::to_string(i));
        continue;
      }
      out.append(",").append(JsonString(ItemColumn(item))).append(":");
      out.append(JsonValueText(m.values[item]));
    }
    out.append(i < bank.count ? "},\n" : "}\n");
  }
  out.append("]\n");
  return out;
}

}  // namespace peltori::pelbank
