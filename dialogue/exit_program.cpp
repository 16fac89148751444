// Exit: the screen completed, then the bank saved (PELNAM, then PELDAT),
// every unit closed, status 0; a second name or record that the save could
// not remove is said on standard error, one line each.
//
// The screen's last line is ended and everything shown is handed to the
// system before the save begins: a screen that went away (a closed pipe, a
// full disk behind a redirection) then ends the run through the failure
// report before anything is written, and a failure report after a screen
// failure always means that the bank files were left as they were.
#include <cstdio>

#include "dialogue/answers.h"
#include "dialogue/operations.h"
#include "recio/end_run.h"
#include "texts/bank_texts.h"

namespace peltori {

void ExitProgram(Session& session) {
  RequireSuccess(session, CloseUnit(session.units.consoleOut));
  SaveWarnings warnings;
  RequireSuccess(session,
                 SaveDataBank(session.units.bank, *session.place, session.bank, &warnings));
  RequireSuccess(session, CloseAllUnits(session.units));
  // Both files are in place: the save succeeded, whatever the directory.
  if (warnings.directoryNotFlushed)
    std::fputs(DirectoryNotFlushedWarning("peltori").c_str(), stderr);
  std::fputs(NotRemovedWarnings("peltori", *session.place, warnings.notRemoved).c_str(), stderr);
  EndRunThrough(session.endRun, 0);
}

}  // namespace peltori
