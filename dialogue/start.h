// The program's start: console bound, banner, help text, pause, bank
// loaded, then the main loop, from the list or, with an empty bank, from
// the menu.
#pragma once

namespace peltori {

[[noreturn]] void RunProgram();

}  // namespace peltori
