// pelbank export [--format csv|json] [DIR]: the bank on standard output,
// the load's warnings on standard error; a directory with no PELNAM, or a
// bank that would not load, is not exported.
#include "pelbank/command_support.h"
#include "pelbank/commands.h"
#include "pelbank/export.h"

namespace peltori::pelbank {

CommandResult RunExport(const Invocation& invocation) {
  CommandResult result;
  result.status = ExitFailed;
  if (std::optional<std::string> problem = DirectoryProblem(invocation.directory)) {
    result.err = *problem;
    return result;
  }
  LoadedBank loaded;
  if (!LoadBank(loaded, BankDirectory(invocation.directory))) {
    result.err = BeingSaved;
    return result;
  }
  if (loaded.detail.nameFileMissing) {
    // An empty table here would read as an empty bank, which is not what
    // the directory holds.
    std::string where = invocation.directory ? *invocation.directory : "the current directory";
    result.err = "pelbank: no data bank in " + where + " (no " + NameFileName() + " there)\n";
    return result;
  }
  std::vector<Finding> findings = BankFindings(loaded, FilePrefix(invocation.directory));
  result.err = FormatFindings(findings);
  if (HasErrors(findings)) return result;
  result.out = invocation.format == "json" ? ExportJson(loaded.bank) : ExportCsv(loaded.bank);
  result.status = 0;
  return result;
}

}  // namespace peltori::pelbank
