// The signal guard of a program that saves the data bank: how the
// interrupt key and a request to end from outside (SIGINT, SIGTERM, SIGHUP)
// end it, in peltori and in pelbank alike.
//
// InstallSignalGuard(end): from then on each of these signals first leaves
// the files on disk as one whole bank (AbandonSaveFromSignal: a save under
// way is undone, or finished once its first rename is done, or left for the
// next start to finish) and then calls `end` with what it did, and `end`
// ends the process with async-signal-safe calls only (write(2) of a fixed
// text, _exit).
// - A signal that the program's caller left ignored (a run in the
//   background, under nohup) stays ignored, as the caller asked.
// - The handler runs with every signal blocked: a second signal, of any
//   kind, waits until the first one's handler has ended the process, so the
//   handler is never entered again halfway.
// - A file-size limit (ulimit -f) that a write would pass is an ordinary
//   write failure (EFBIG), reported as any other, with the temporaries
//   removed: SIGXFSZ, which would end the process without a word, is
//   ignored.
//
// DieOfSignal(signal) ends the process as the signal's default action
// would, so that a caller sees the signal in its status.
#pragma once

#include "commit/armed_save.h"

namespace peltori {

using SignalEnd = void (*)(int signal, InterruptedSave save);

void InstallSignalGuard(SignalEnd end);

[[noreturn]] void DieOfSignal(int signal);

}  // namespace peltori
