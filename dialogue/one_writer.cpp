#include "dialogue/one_writer.h"

#include <cstdio>
#include <string>

#include "bank/bank_savable.h"
#include "dialogue/answers.h"
#include "dialogue/screens.h"
#include "recio/end_run.h"
#include "recio/failure_report.h"
#include "texts/bank_texts.h"

namespace peltori {

namespace {

// Standard error is unbuffered: each line goes out whole, at once.
void ToStandardError(const std::string& line) { std::fputs(line.c_str(), stderr); }

}  // namespace

void TakeBankLock(Session& session, BankLock& lock) {
  const BankPlace& place = *session.place;
  BankLock::Result taken = lock.take();
  const std::string directory = place.directoryForMessages();
  if (taken.outcome == BankLock::Outcome::InUse) {
    ToStandardError("peltori: the data bank in " + directory + " is in use by another run" +
                    HolderText(taken.holder) + "; nothing was changed\n");
    EndRunThrough(session.endRun, ExitAfterFailure);  // nothing shown, nothing written
  }
  if (taken.outcome == BankLock::Outcome::Refused) {
    ToStandardError("peltori: cannot lock the data bank in " + directory + ": " +
                    LockProblemText(place, taken.problem) + "; nothing was changed\n");
    EndRunThrough(session.endRun, ExitAfterFailure);
  }
  if (taken.outcome == BankLock::Outcome::NoLocks)
    ToStandardError(NoLocksWarning("peltori", place.names()));
}

bool TellUnsavableBank(const BankPlace& place) {
  const SaveHindrance hindrance = WhyBankCannotBeSaved(place);
  if (hindrance.reason == Unsavable::None) return false;
  ToStandardError("peltori: the data bank in " + place.directoryForMessages() +
                  " cannot be saved: " + UnsavableText(place, hindrance) +
                  "; changes cannot be kept\n");
  return true;
}

void HealBank(Session& session, const BankLock& lock) {
  HealReport report;
  RequireSuccess(session, lock.heal(report));
  if (report.outcome == HealOutcome::CannotPutRight) {
    // Nothing loaded, nothing changed: the record stays for a later start.
    CloseAllUnits(session.units);
    ToStandardError("peltori: an interrupted save in " + session.place->directoryForMessages() +
                    " cannot be put right: " +
                    CannotPutRightText(*session.place, report, "nothing was changed") + "\n");
    EndRunThrough(session.endRun, ExitAfterFailure);
  }
  if (report.outcome == HealOutcome::Completed) Show(session, screens::SaveCompletedNotice);
  if (report.outcome == HealOutcome::Undone) Show(session, screens::SaveUndoneNotice);
}

}  // namespace peltori
