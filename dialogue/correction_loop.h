// CorrectionLoop: pairs of item number and new value typed into the work
// values, until an item number below 1; then the sheet again and the
// question whether more values are to be changed ("Y" goes on).
#pragma once

#include "dialogue/session.h"

namespace peltori {

void CorrectionLoop(Session& session);

}  // namespace peltori
