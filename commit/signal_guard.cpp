#include "commit/signal_guard.h"

#include <unistd.h>
#include <csignal>

namespace peltori {

namespace {

// What the handler calls last, set once before any handler is installed.
volatile SignalEnd endAfterSignal = nullptr;

// Only async-signal-safe calls: faccessat, renameat, unlinkat, then `end`.
extern "C" void OnSignal(int signal) {
  InterruptedSave save = AbandonSaveFromSignal();
  SignalEnd end = endAfterSignal;
  if (end != nullptr) end(signal, save);
  DieOfSignal(signal);
}

}  // namespace

void InstallSignalGuard(SignalEnd end) {
  endAfterSignal = end;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigfillset(&action.sa_mask);  // one handler at a time, run to its end
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void DieOfSignal(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
  // The other signals stay blocked: this one alone ends the process.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::raise(signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::_exit(128 + signal);  // a signal whose default is not to end the process
}

}  // namespace peltori
