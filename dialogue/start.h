// The program's start: console bound, banner, help text, pause, bank
// loaded from `directory` (empty: the current directory), then the main
// loop, from the list or, with an empty bank, from the menu.
#pragma once

#include <string>

namespace peltori {

[[noreturn]] void RunProgram(const std::string& directory);

}  // namespace peltori
