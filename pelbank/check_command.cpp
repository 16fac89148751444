// pelbank check [DIR]: the findings on standard output, the status of
// check.h.
#include "commit/bank_heal.h"
#include "pelbank/check.h"
#include "pelbank/command_support.h"
#include "pelbank/commands.h"
#include "texts/bank_texts.h"

namespace peltori::pelbank {

CommandResult RunCheck(const CheckRequest& request) {
  CommandResult result;
  if (Checked<> usable = CheckDirectory(request.directory); !usable) {
    result.err = usable.problem().what;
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
  const std::string prefix = FilePrefix(request.directory);
  std::vector<Finding> saves;  // what the files beside the bank tell, first
  bool listable = true;
  for (const StrayFile& stray : StraysBeside(place, listable))
    saves.push_back({Severity::Warning,
                     prefix + stray.name,
                     {1, 1},
                     stray.name + " is no file of a save; it was left alone"});
  if (!listable)
    saves.push_back({Severity::Warning, place.directoryForMessages(), {0, 0}, UnlistableText});
  HealReport pending = FindInterruptedSave(place);
  // What a start by this user would do: the records believed are those of
  // the owners this user trusts.
  if (pending.outcome == HealOutcome::CannotPutRight)
    saves.push_back(
        {Severity::Error,
         prefix + pending.changedFile,
         {1, 1},
         "an interrupted save cannot be put right: " +
             CannotPutRightText(place, pending, "peltori and pelbank import refuse to start")});
  else if (pending.outcome == HealOutcome::RemovedStale)
    saves.push_back({Severity::Warning,
                     prefix + NameFileName(),
                     {1, 1},
                     "a save's record was overtaken by later changes of both files: the next "
                     "start of peltori or pelbank import by this user removes it (the bank as "
                     "it is)"});
  else if (pending.outcome != HealOutcome::Nothing)
    saves.push_back({Severity::Warning,
                     prefix + NameFileName(),
                     {1, 1},
                     pending.outcome == HealOutcome::Completed
                         ? "a save was interrupted between its renames: the next start of "
                           "peltori or pelbank import by this user completes it (the new bank)"
                         : "a save was interrupted before its renames: the next start of "
                           "peltori or pelbank import by this user undoes it (the old bank)"});
  findings.insert(findings.begin(), saves.begin(), saves.end());
  result.out = FormatFindings(findings);
  result.status = CheckStatus(findings);
  return result;
}

}  // namespace peltori::pelbank
