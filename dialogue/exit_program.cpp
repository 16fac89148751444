// Exit: the bank saved (PELNAM, then PELDAT), every unit closed, status 0.
#include <cstdlib>

#include "dialogue/answers.h"
#include "dialogue/operations.h"

namespace peltori {

void ExitProgram(Session& session) {
  RequireSuccess(session, SaveDataBank(session.units, session.names, session.bank));
  RequireSuccess(session, CloseAllUnits(session.units));
  std::exit(0);
}

}  // namespace peltori
