// CorrectionLoop: pairs of item number and new value typed into `work`,
// until an item number below 1; then the sheet again and the question
// whether more values are to be changed ("Y" goes on). Only items 1 to
// PropertiesInUse of `work` are ever changed.
#pragma once

#include "bank/data_bank.h"
#include "dialogue/session.h"

namespace peltori {

void CorrectionLoop(Session& session, WorkValues& work);

}  // namespace peltori
