#include "dialogue/main_loop.h"

#include <cstdint>
#include <vector>

#include "dialogue/answers.h"
#include "dialogue/operations.h"
#include "dialogue/screens.h"

namespace peltori {

namespace {

void MaterialList(Session& session) {
  Show(session, screens::ListHeader);
  const DataBank& bank = session.bank;
  std::vector<Item> entries;
  for (int first = 1; first <= bank.count; first += 3) {
    entries.clear();
    for (int n = first; n < first + 3 && n <= bank.count; ++n) {
      entries.emplace_back(static_cast<std::int32_t>(n));
      entries.push_back(TextItem(bank.slot(n).name));
    }
    Show(session, screens::ListEntries, entries);
  }
  ContinuePause(session);
}

void MainMenu(Session& session) {
  Show(session, screens::Menu);
  switch (MenuChoice(session)) {
    case 'E': ExitProgram(session);
    case 'A': AddMaterial(session); break;
    case 'D': DeleteMaterial(session); break;
    case 'C': ChangeMaterial(session); break;
    case 'S': SortDataBank(session); break;
    case 'V': ViewMaterial(session); break;
    default: break;  // no message: the list comes again
  }
}

}  // namespace

void MainLoop(Session& session, LoopStart start) {
  if (start == LoopStart::AtMenu) MainMenu(session);
  for (;;) {
    MaterialList(session);
    MainMenu(session);
  }
}

}  // namespace peltori
