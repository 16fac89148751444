// The commands of pelbank, each run on its request, read from the command
// line (arguments.h). A command writes nothing itself: it returns what goes to
// standard output and standard error and its exit status, and the caller
// writes them, standard error first.
#pragma once

#include <string>

#include "pelbank/arguments.h"
#include "recio/exit_status.h"

namespace peltori::pelbank {

struct CommandResult {
  int status = 0;
  std::string out;
  std::string err;
  bool saved = false;  // the bank was written: a lost `out` does not mean that nothing changed
};

CommandResult RunCheck(const CheckRequest& request);
CommandResult RunExport(const ExportRequest& request);
CommandResult RunImport(const ImportRequest& request);
CommandResult RunDiff(const DiffRequest& request);
CommandResult RunReport(const ReportRequest& request);

}  // namespace peltori::pelbank
