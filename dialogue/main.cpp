// The program's entry: the command line is read before anything else
// happens. --help, --version and a usage error end the run at once, with
// nothing created; a DIR that is not a directory is an error; otherwise the
// dialogue runs on the bank in DIR (by default the current directory).
#include <cstdio>
#include <string>

#include "dialogue/arguments.h"
#include "dialogue/start.h"
#include "place/bank_directory.h"
#include "recio/exit_status.h"

namespace {

using peltori::ExitBadUsage;

// Writes `text` to `stream` and returns `status`, or reports that it could
// not be written and returns ExitBadUsage.
int ExitStatusAfterWriting(std::FILE* stream, const std::string& text, int status) {
  if (std::fputs(text.c_str(), stream) < 0 || std::fflush(stream) != 0) {
    if (stream != stderr) std::fputs("peltori: the text could not be written\n", stderr);
    return ExitBadUsage;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  using peltori::ProgramArguments;
  const ProgramArguments arguments = peltori::ReadProgramArguments(argc, argv);
  switch (arguments.action) {
    case ProgramArguments::Action::ShowHelp:
      return ExitStatusAfterWriting(stdout, peltori::ProgramUsage, 0);
    case ProgramArguments::Action::ShowVersion:
      return ExitStatusAfterWriting(stdout, "peltori " PELTORI_VERSION "\n", 0);
    case ProgramArguments::Action::UsageError:
      return ExitStatusAfterWriting(
          stderr, "peltori: " + arguments.problem + "\n" + peltori::ProgramUsage, ExitBadUsage);
    case ProgramArguments::Action::RunDialogue: break;
  }
  // The bank's directory must be there: nothing is created in its place.
  std::string error;
  if (arguments.directoryGiven && !peltori::UsableBankDirectory(arguments.directory, error))
    return ExitStatusAfterWriting(stderr, "peltori: " + error + "\n", ExitBadUsage);
  peltori::RunProgram(arguments.directory);
}
