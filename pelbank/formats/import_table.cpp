/*
 * Helpers for import rows: a test for bytes that end a record, and two that append findings.
 */
#include "pelbank/formats/import_table.h"

namespace peltori::pelbank {

bool HoldsRecordEnd(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\x1A", 3)) != std::string_view::npos;
}

void ErrorAtName(ImportRow& row, const std::string& file, std::string what) {
  row.findings.push_back({Severity::Error, file, row.nameAt, std::move(what)});
}

// Errors are moved, not copied, so their entries in `findings` are spent afterwards.
void KeepErrors(std::vector<Finding>& into, std::vector<Finding>& findings) {
  for (Finding& f : findings)
    if (f.severity == Severity::Error) into.push_back(std::move(f));
}

}  // namespace peltori::pelbank
