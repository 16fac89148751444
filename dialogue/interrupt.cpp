#include "dialogue/interrupt.h"

#include <unistd.h>
#include <csignal>

#include "bank/signal_guard.h"
#include "recio/end_run.h"
#include "recio/unit.h"

namespace peltori {

namespace {

// Called by the guard once the files are one whole bank; only
// async-signal-safe calls: write, EndRun. The session's RunEnd is out of a
// handler's reach, so the handler ends through EndRun itself.
void EndAfterInterrupt(int) {
  if (ConsoleCursorOnLine()) {
    ssize_t ignored = ::write(STDOUT_FILENO, "\n", 1);
    (void)ignored;
  }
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
