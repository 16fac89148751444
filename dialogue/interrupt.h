// The interrupt key (and a request to end from outside: SIGTERM, SIGHUP)
// ends the program at once with exit status 1 and no report. The screen's
// line is ended when the program stands on one, and a save under way leaves
// the files as one whole bank (the signal guard runs AbandonSaveFromSignal,
// bank/armed_save.h, before this program's handler). Nothing else is
// written: every change not saved is lost, and the files stay as they were.
#pragma once

namespace peltori {

constexpr int ExitAfterInterrupt = 1;

void InstallInterruptHandlers();

}  // namespace peltori
