#include "pelbank/run.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

#include "pelbank/arguments.h"
#include "pelbank/commands.h"
#include "recio/write_all.h"

namespace peltori::pelbank {

namespace {

CommandResult Dispatch(const ParsedArguments& parsed) {
  if (!parsed.error.empty()) return {ExitFailed, "", UsageError(parsed.error)};
  const Invocation& invocation = parsed.invocation;
  switch (invocation.command) {
    case Command::Help: return {0, std::string(HelpText()), ""};
    case Command::Version: return {0, VersionText(), ""};
    case Command::Check: return RunCheck(invocation.check);
    case Command::Export: return RunExport(invocation.exportRequest);
    case Command::Import: return RunImport(invocation.importRequest);
    case Command::Diff: return RunDiff(invocation.diff);
    case Command::Report: return RunReport(invocation.report);
  }
  return {};
}

}  // namespace

int RunPelbank(int argc, char** argv) {
  CommandResult result = Dispatch(ParseArguments(argc, argv));
  WriteAll(STDERR_FILENO, result.err);
  if (!WriteAll(STDOUT_FILENO, result.out)) {
    if (result.saved) {
      WriteAll(STDERR_FILENO, "pelbank: saved; the summary could not be written\n");
      return ExitSavedUnreported;
    }
    WriteAll(STDERR_FILENO, "pelbank: cannot write to standard output: " +
                                std::string(std::strerror(errno)) + "\n");
    return ExitFailed;
  }
  return result.status;
}

}  // namespace peltori::pelbank
