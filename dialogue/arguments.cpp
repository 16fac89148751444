#include "dialogue/arguments.h"

#include <getopt.h>

#include <string>
#include <string_view>

#include "recio/message_text.h"

namespace peltori {

const char* const ProgramUsage =
    "usage: peltori [DIR]\n"
    "       peltori --help | --version\n"
    "\n"
    "The dialogue that keeps the data bank of materials and their fire properties\n"
    "in the files PELNAM and PELDAT of DIR (default: the current directory).\n"
    "\n"
    "  -h, --help     show this usage and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 after Exit, 1 after the interrupt key, 2 for bad usage,\n"
    "4 after a failure report. See peltori(1).\n";

ProgramArguments ReadProgramArguments(int argc, char** argv) {
  enum { VersionOption = 1000 };
  static const option LongOptions[] = {{"help", no_argument, nullptr, 'h'},
                                       {"version", no_argument, nullptr, VersionOption},
                                       {nullptr, 0, nullptr, 0}};
  using Action = ProgramArguments::Action;
  ProgramArguments result;
  opterr = 0;  // the messages are this program's own
  optind = 1;
  // The first option that ends the program decides, as it is met.
  for (int option; (option = getopt_long(argc, argv, "h", LongOptions, nullptr)) != -1;) {
    switch (option) {
      case 'h': result.action = Action::ShowHelp; return result;
      case VersionOption: result.action = Action::ShowVersion; return result;
      default:
        result.action = Action::UsageError;
        if (optopt == 'h' || optopt == VersionOption) {
          // --help=x, --version=x: a long option that takes no value was given one.
          std::string_view given = argv[optind - 1];
          result.problem =
              "option '" + EscapedText(given.substr(0, given.find('=')), '\'') + "' takes no value";
        } else if (optopt != 0) {
          result.problem = "unknown option '-" +
                           EscapedText(std::string(1, static_cast<char>(optopt)), '\'') + "'";
        } else {
          result.problem = "unknown option '" + EscapedText(argv[optind - 1], '\'') + "'";
        }
        return result;
    }
  }
  if (argc - optind > 1) {
    result.action = Action::UsageError;
    result.problem = "only one directory may be given";
  } else if (argc - optind == 1) {
    result.directoryGiven = true;
    result.directory = argv[optind];
  }
  return result;
}

}  // namespace peltori
