// EndRun: the one way a run ends before its main function returns.
//
// EndRun ends the process at once with `status` (::_exit): no atexit
// handler runs, no static object is destroyed and no stdio buffer is
// flushed. Whatever must reach a file or the screen is therefore written
// by the caller first: the units closed (CloseAllUnits writes their
// buffered records and ends the screen's line), a line for standard error
// written whole (standard error is unbuffered). Being a single system
// call, EndRun is async-signal-safe: a signal handler may end through it.
//
// A RunEnd names where a run ends. The program's is EndRun; a test gives
// its own to see a dialogue end in its own process. A RunEnd that returns
// is not an end: EndRunThrough then ends the run with EndRun all the same.
#pragma once

namespace peltori {

using RunEnd = void (*)(int status);

[[noreturn]] void EndRun(int status);

// Ends the run through `end`, or through EndRun should `end` return.
[[noreturn]] void EndRunThrough(RunEnd end, int status);

}  // namespace peltori
