// The exit statuses of both programs, each defined once.
//
// peltori: 0 after Exit's save; 1 after the interrupt key, SIGTERM or
// SIGHUP; 2 for a bad command line or a DIR that cannot be used; 4 after
// the failure report, and for a run refused at its start (the bank in use,
// its lock file unusable, an interrupted save that cannot be put right).
// pelbank: see pelbank/run.h for what each command's statuses mean.
#pragma once

namespace peltori {

constexpr int ExitAfterInterrupt = 1;
constexpr int ExitBadUsage = 2;
constexpr int ExitAfterFailure = 4;

namespace pelbank {

// Bad usage, or a command that failed with nothing changed (or, for an
// import whose save kept its record, nothing changed for good yet).
constexpr int ExitFailed = 2;
// An import whose save is done, but whose summary could not be written,
// that a signal stopped after its save's first rename, or that left a
// file of its save it could not remove.
constexpr int ExitSavedUnreported = 1;

// pelbank check: nothing to report, warnings only, a bank peltori would
// fail to load.
constexpr int CheckClean = 0;
constexpr int CheckWarnings = 1;
constexpr int CheckLoadFails = 2;

}  // namespace pelbank

}  // namespace peltori
