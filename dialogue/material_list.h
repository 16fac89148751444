// MaterialList: the numbered names of the bank, three to a line, then the
// pause. An entry is the number in three columns, a blank and the name.
#pragma once

#include "dialogue/session.h"

namespace peltori {

void MaterialList(Session& session);

}  // namespace peltori
