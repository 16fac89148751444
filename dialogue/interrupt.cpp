#include "dialogue/interrupt.h"

#include <unistd.h>

#include <csignal>

#include "commit/signal_guard.h"
#include "recio/end_run.h"
#include "recio/unit.h"
#include "recio/write_all.h"

namespace peltori {

namespace {

// Called by the guard once the files are one whole bank; only
// async-signal-safe calls: write of fixed texts and of the screen's held
// records, EndRun. The session's RunEnd is out of a handler's reach, so the
// handler ends through EndRun itself. The screen is closed as a close
// would: what it holds is shown, then its line is ended.
void EndAfterInterrupt(int, InterruptedSave save) {
  ShowHeldScreenFromSignal();
  if (ConsoleCursorOnLine()) WriteAll(STDOUT_FILENO, "\n");
  if (save == InterruptedSave::Completed)
    WriteAll(STDERR_FILENO, "peltori: interrupted; the data bank was saved\n");
  if (save == InterruptedSave::CouldNotComplete)
    WriteAll(STDERR_FILENO, "peltori: interrupted; the save will be completed at the next start\n");
  EndRun(ExitAfterInterrupt);
}

}  // namespace

void InstallInterruptHandlers() {
  InstallSignalGuard(EndAfterInterrupt);
  // A screen that went away is a write failure, reported, not a silent death.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace peltori
