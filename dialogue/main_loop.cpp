#include "dialogue/main_loop.h"

#include "dialogue/answers.h"
#include "dialogue/material_list.h"
#include "dialogue/operations.h"
#include "dialogue/screens.h"

namespace peltori {

namespace {

void MainMenu(Session& session) {
  Show(session, screens::Menu);
  switch (YesNoAnswer(session)) {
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
