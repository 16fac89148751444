#include "dialogue/one_writer.h"

#include <unistd.h>
#include <cstdio>
#include <string>

#include "dialogue/answers.h"
#include "dialogue/screens.h"
#include "recio/failure_report.h"

namespace peltori {

namespace {

// Standard error is unbuffered: each line goes out whole, at once.
void toStandardError(const std::string& line) { std::fputs(line.c_str(), stderr); }

}  // namespace

void TakeBankLock(BankLock& lock, const BankPlace& place) {
  BankLock::Result taken = lock.take();
  const std::string directory = place.directoryForMessages();
  if (taken.outcome == BankLock::Outcome::InUse) {
    toStandardError("peltori: the data bank in " + directory + " is in use by another run" +
                    HolderText(taken.holder) + "; nothing was changed\n");
    ::_exit(ExitAfterFailure);  // nothing shown, nothing written
  }
  if (taken.outcome == BankLock::Outcome::Refused) {
    toStandardError("peltori: cannot lock the data bank in " + directory + ": " +
                    LockProblemText(place, taken.problem) + "; nothing was changed\n");
    ::_exit(ExitAfterFailure);
  }
  if (taken.outcome == BankLock::Outcome::NoLocks)
    toStandardError(NoLocksWarning("peltori", place.names()));
}

void HealBank(Session& session, const BankLock& lock) {
  HealOutcome outcome = HealOutcome::Nothing;
  RequireSuccess(session, lock.heal(outcome));
  if (outcome == HealOutcome::Completed) Show(session, screens::SaveCompletedNotice);
  if (outcome == HealOutcome::Undone) Show(session, screens::SaveUndoneNotice);
}

}  // namespace peltori
