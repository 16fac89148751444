/*
 * Turns a --columns value into the column list that both exporters walk: 0 stands for NUMBER, 1 to
 * 40 for a value item, in the order given. The first bad key ends the parse with a Problem and the
 * partial list is dropped.
 */
#include "pelbank/formats/export_columns.h"

#include <algorithm>
#include <optional>
#include <string>

#include "bank/data_bank.h"
#include "pelbank/formats/columns.h"
#include "pelbank/formats/messages.h"

namespace peltori::pelbank {

ExportColumns AllColumns() {
  ExportColumns columns;
  // The 0 must stay first: with `given` false, ExportJson looks for it there to write NUMBER ahead
  // of NAME.
  columns.after.push_back(0);
  for (int item = 1; item <= ValuesPerMaterial; ++item) columns.after.push_back(item);
  return columns;
}

Checked<ExportColumns> ParseColumns(std::string_view value) {
  ExportColumns columns;
  columns.given = true;
  bool name = false, comment = false;
  auto add = [&](int column, std::string_view key) -> std::optional<std::string> {
    if (std::find(columns.after.begin(), columns.after.end(), column) != columns.after.end())
      return "--columns: " + std::string(key) + " is named twice";
    columns.after.push_back(column);
    return std::nullopt;
  };
  size_t start = 0;
  for (;;) {
    size_t end = value.find(',', start);
    std::string_view key = value.substr(start, end == std::string_view::npos ? end : end - start);
    std::optional<std::string> problem;
    if (key.empty()) {
      problem =
          "--columns needs keys apart by commas: NUMBER, NAME, COMMENT, ZJOZZ to ZUFZZ, "
          "ITEM21 to ITEM40, or named";
    } else if (key == NameColumn || key == CommentColumn) {
      // NAME and COMMENT are checked for repeats but not listed, since both exporters write them
      // whatever the list holds.
      bool& seen = key == NameColumn ? name : comment;
      if (seen) problem = "--columns: " + std::string(key) + " is named twice";
      seen = true;
    } else if (key == NumberColumn) {
      problem = add(0, key);
    } else if (key == "named") {
      // Stops at the first item already listed, so an item's own key before or after "named"
      // counts as a repeat.
      for (int item = 1; item <= PropertiesInUse && !problem; ++item)
        problem = add(item, ItemColumn(item));
    } else if (int item = ItemOfColumn(key)) {
      problem = add(item, key);
    } else {
      problem = "--columns: unknown key " + QuotedWhole(key) +
                " (NUMBER, NAME, COMMENT, ZJOZZ to ZUFZZ, ITEM21 to ITEM40, or named)";
    }
    if (problem) return Problem{*problem, {}};
    if (end == std::string_view::npos) return columns;
    // After a trailing comma, as in "NAME,", start is 5, the size; substr allows that and yields
    // an empty key, which is refused.
    start = end + 1;
  }
}

}  // namespace peltori::pelbank
