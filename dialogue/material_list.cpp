#include "dialogue/material_list.h"

#include <vector>

#include "dialogue/answers.h"
#include "dialogue/screens.h"

namespace peltori {

void MaterialList(Session& session) {
  Show(session, screens::ListHeader);
  const DataBank& bank = session.bank;
  std::vector<Item> entries;
  for (int first = 1; first <= bank.count; first += 3) {
    entries.clear();
    for (int n = first; n < first + 3 && n <= bank.count; ++n) {
      entries.emplace_back(static_cast<std::int32_t>(n));
      entries.emplace_back(bank.slot(n).name.view());
    }
    Show(session, screens::ListEntries, entries);
  }
  ContinuePause(session);
}

}  // namespace peltori
