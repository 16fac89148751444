// The interrupt key (and a request to end from outside: SIGTERM, SIGHUP)
// ends the program at once with exit status 1 and no report. The screen's
// line is ended when the program stands on one, and a save under way leaves
// the files as one whole bank (the signal guard runs AbandonSaveFromSignal,
// commit/armed_save.h, before this program's handler).
// - Before the first rename of a save, nothing else is written: every
//   change not saved is lost, and the files stay as they were.
// - From the first rename to the end of the process the save is completed,
//   and standard error says "peltori: interrupted; the data bank was saved";
//   where it cannot be, the files stay for the next start to complete it:
//   "peltori: interrupted; the save will be completed at the next start".
#pragma once

#include "recio/exit_status.h"

namespace peltori {

void InstallInterruptHandlers();

}  // namespace peltori
