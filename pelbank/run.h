// pelbank's entry: the command line read (arguments.h), the command run
// (commands.h), its standard error and then its standard output written.
//
// Exit status: check 0 clean, 1 warnings only, 2 when peltori would fail
// to load the bank; diff 0 equal, 1 different, 2 a bank that cannot be
// read; export and import 0 done, 2 failed (nothing changed);
// 2 for a bad command line, and 2 when standard output cannot be written,
// except after a save that is done: 1 then, with a line on standard error;
// 1 too, with its own line, for an import that a signal stopped after its
// save's first rename, and for one whose save is done but left a second
// name or record it could not remove (import_command.cpp); 2 for an import
// refused because the bank cannot be saved, or whose save failed.
#pragma once

namespace peltori::pelbank {

int RunPelbank(int argc, char** argv);

}  // namespace peltori::pelbank
