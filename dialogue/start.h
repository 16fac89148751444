// The program's start: console bound, banner, help text, pause, bank
// loaded from `directory` (empty: the current directory), then the main
// loop, from the list or, with an empty bank, from the menu.
//
// RunProgram is the program's own: it installs the interrupt handlers,
// binds the console units to the terminal and runs the dialogue. Every end
// of the run after that (the lock refused or in use, an interrupted save
// that cannot be put right, a failure report, Exit) goes through the
// session's RunEnd; only the interrupt handler ends the process itself.
// RunDialogue is the same run on a session whose console units are bound
// already, from the bank's place on, every file call through `files`: a
// test runs it with its own RunEnd (and its own FileSystem to fail a call).
#pragma once

#include <string>

#include "dialogue/session.h"
#include "place/file_system.h"

namespace peltori {

[[noreturn]] void RunProgram(const std::string& directory);

[[noreturn]] void RunDialogue(Session& session, const std::string& directory,
                              FileSystem& files = SystemFileSystem());

}  // namespace peltori
