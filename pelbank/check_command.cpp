// pelbank check [DIR]: the findings on standard output, the status of
// check.h.
#include "bank/bank_heal.h"
#include "pelbank/check.h"
#include "pelbank/command_support.h"
#include "pelbank/commands.h"

namespace peltori::pelbank {

CommandResult RunCheck(const CheckRequest& request) {
  CommandResult result;
  if (std::optional<std::string> problem = DirectoryProblem(request.directory)) {
    result.err = *problem;
    result.status = ExitFailed;
    return result;
  }
  BankFileNames names;
  names.directory = BankDirectory(request.directory);
  const BankPlace place(names);
  LoadedBank loaded;
  if (!LoadBank(loaded, place, true)) {
    result.err = BeingSaved;
    result.status = ExitFailed;
    return result;
  }
  std::vector<Finding> findings = CheckBank(loaded, FilePrefix(request.directory));
  HealOutcome pending = FindInterruptedSave(place);
  if (pending != HealOutcome::Nothing)
    findings.insert(findings.begin(),
                    {Severity::Warning, FilePrefix(request.directory) + NameFileName(), 1, 1,
                     pending == HealOutcome::Completed
                         ? "a save was interrupted between its renames: the next start of "
                           "peltori or pelbank import completes it (the new bank)"
                         : "a save was interrupted before its renames: the next start of "
                           "peltori or pelbank import undoes it (the old bank)"});
  result.out = FormatFindings(findings);
  result.status = CheckStatus(findings);
  return result;
}

}  // namespace peltori::pelbank
