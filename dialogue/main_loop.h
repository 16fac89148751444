// MainLoop: the list, the menu and the chosen operation, for ever; the
// only ways out are Exit, the failure report and the interrupt key.
//
// MaterialList: the numbered names of the bank, three to a line, then the
// pause. An entry is the number in three columns, a blank and the name.
//
// The menu answer is the line's first character, compared exactly and in
// this order: E, A, D, C, S, V. Anything else shows the list again.
#pragma once

#include "dialogue/session.h"

namespace peltori {

enum class LoopStart { AtList, AtMenu };

[[noreturn]] void MainLoop(Session& session, LoopStart start);

}  // namespace peltori
