// peltori's command line, read before anything else happens:
//
//   peltori [--help | -h] [--version] [--] [DIR]
//
// Options may stand before or after DIR, and a long option may be cut to
// any leading part of its name (--vers); "--" ends the options, so that a
// directory whose name begins with "-" can be named. The options are taken
// in order and the first one that ends the program decides: --help, then
// --version, or an unknown option. No argument: the bank in the current
// directory.
#pragma once

#include <string>

namespace peltori {

struct ProgramArguments {
  enum class Action { RunDialogue, ShowHelp, ShowVersion, UsageError };
  Action action = Action::RunDialogue;
  bool directoryGiven = false;
  std::string directory;  // DIR as given; none: the current directory
  std::string problem;    // for a usage error: what was wrong
};

ProgramArguments ReadProgramArguments(int argc, char** argv);

// The short usage of --help.
extern const char* const ProgramUsage;

}  // namespace peltori
