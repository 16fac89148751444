#include "dialogue/interrupt.h"

#include <unistd.h>
#include <csignal>

#include "bank/signal_guard.h"
#include "recio/unit.h"

namespace peltori {

namespace {

// Called by the guard once the files are one whole bank; only
// async-signal-safe calls: write, _exit.
void endAfterInterrupt(int) {
  if (ConsoleCursorOnLine()) {
    ssize_t ignored = ::write(STDOUT_FILENO, "\n", 1);
    (void)ignored;
  }
  ::_exit(ExitAfterInterrupt);
}

}  // namespace

void InstallInterruptHandlers() {
  InstallSignalGuard(endAfterInterrupt);
  // A screen that went away is a write failure, reported, not a silent death.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace peltori
