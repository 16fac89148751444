#include "dialogue/one_writer.h"

#include <unistd.h>
#include <cstdio>
#include <string>

#include "bank/bank_heal.h"
#include "dialogue/answers.h"
#include "dialogue/screens.h"
#include "recio/failure_report.h"

namespace peltori {

namespace {

// Standard error is unbuffered: each line goes out whole, at once.
void toStandardError(const std::string& line) { std::fputs(line.c_str(), stderr); }

}  // namespace

void TakeBankLock(BankLock& lock, const BankFileNames& names) {
  BankLock::Result taken = lock.take(names);
  const std::string directory = DirectoryForMessages(names);
  if (taken.outcome == BankLock::Outcome::InUse) {
    std::string holder =
        taken.holder > 0 ? " (process " + std::to_string(taken.holder) + ")" : std::string();
    toStandardError("peltori: the data bank in " + directory + " is in use by another run" +
                    holder + "; nothing was changed\n");
    ::_exit(ExitAfterFailure);  // nothing shown, nothing written
  }
  if (taken.outcome == BankLock::Outcome::NoLocks)
    toStandardError(NoLocksWarning("peltori", names));
}

void HealBank(Session& session, const BankLock& lock) {
  if (!lock.held()) return;  // healing removes files: only under the lock
  HealOutcome outcome = HealOutcome::Nothing;
  RequireSuccess(session, HealInterruptedSave(session.names, outcome));
  if (outcome == HealOutcome::Completed) Show(session, screens::SaveCompletedNotice);
  if (outcome == HealOutcome::Undone) Show(session, screens::SaveUndoneNotice);
}

}  // namespace peltori
