#include "pelbank/check.h"

#include <algorithm>

#include "bank/bank_files.h"
#include "pelbank/columns.h"

namespace peltori::pelbank {

std::vector<Finding> CheckBank(const LoadedBank& loaded, const std::string& prefix) {
  std::vector<Finding> findings = LoadFindings(loaded, prefix);
  const DataBank& bank = loaded.bank;
  std::string names = prefix + NameFileName();
  std::string values = prefix + ValueFileName();

  for (int i = 2; i <= bank.count; ++i) {
    for (int earlier = 1; earlier < i; ++earlier) {
      if (bank.slot(earlier).name != bank.slot(i).name) continue;
      findings.push_back({Severity::Warning, names, i, 1,
                          MaterialWords(bank, i) + " has the same name as material " +
                              std::to_string(earlier) + " (line " + std::to_string(earlier) + ")"});
      break;
    }
  }

  // Each value in the columns its item has in a record written by a save.
  for (int i = 1; i <= bank.count; ++i) {
    for (int item = 1; item <= ValuesPerMaterial; ++item) {
      double value = bank.slot(i).values[item];
      if (!(value < 0)) continue;
      findings.push_back({Severity::Warning, values, i, 10L * (item - 1) + 1,
                          ItemWords(item) + " of " + MaterialWords(bank, i) + " is negative (" +
                              ValueFieldText(value) +
                              "): peltori refuses negative values at its prompts"});
    }
  }

  auto fileOrder = [&](const Finding& f) { return f.file == names ? 0 : f.file == values ? 1 : 2; };
  std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) {
    if (fileOrder(a) != fileOrder(b)) return fileOrder(a) < fileOrder(b);
    if (a.line != b.line) return a.line < b.line;
    return a.column < b.column;
  });
  return findings;
}

int CheckStatus(const std::vector<Finding>& findings) {
  if (HasErrors(findings)) return CheckLoadFails;
  return findings.empty() ? CheckClean : CheckWarnings;
}

}  // namespace peltori::pelbank
