#include "dialogue/interrupt.h"

#include <unistd.h>
#include <csignal>

#include "bank/atomic_replace.h"
#include "recio/unit.h"

namespace peltori {

namespace {

// Only async-signal-safe calls: access, rename, unlink, write, _exit.
extern "C" void onInterrupt(int) {
  AbandonSaveFromSignal();
  if (ConsoleCursorOnLine()) {
    ssize_t ignored = ::write(STDOUT_FILENO, "\n", 1);
    (void)ignored;
  }
  ::_exit(ExitAfterInterrupt);
}

}  // namespace

void InstallInterruptHandlers() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigfillset(&action.sa_mask);  // one handler at a time
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A program started with a signal ignored (in the background, under
    // nohup) leaves it ignored, as its caller asked.
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
  // A screen that went away is a write failure, reported, not a silent death.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace peltori
