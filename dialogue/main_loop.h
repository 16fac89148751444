// MainLoop: the list, the menu and the chosen operation, for ever; the
// only ways out are Exit, the failure report and the interrupt key.
//
// The menu answer is the line's first character, compared exactly and in
// this order: E, A, D, C, S, V. Anything else shows the list again.
#pragma once

#include "dialogue/session.h"

namespace peltori {

enum class LoopStart { AtList, AtMenu };

[[noreturn]] void MainLoop(Session& session, LoopStart start);

}  // namespace peltori
