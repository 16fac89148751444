// The preload fault injector (tests/faultinject) in a run of the real
// programs: the environment entries that load it, beside the FAULT_*
// entries that tell it which call to fail or where to count, and the one
// reader of the count file it writes.
#pragma once

#include <string>
#include <vector>

namespace peltori::testing {

// The injector's shared library (build/tests/faultinject).
std::string FaultInjectorLibrary();

// `settings` with the entries that preload the injector into the program.
// A program built with the address sanitizer accepts a library loaded
// before its runtime only when told so: that is said too.
std::vector<std::string> WithFaultInjector(std::vector<std::string> settings);

// One call the injector counted, from its line of FAULT_COUNT_FILE:
//   line := index ' ' kind ' ' ofKind ' ' path '\n'
// index counts every counted call from 1, ofKind those of its kind; the
// path runs to the end of the line (it may hold blanks).
struct CountedCall {
  long index = 0;
  std::string kind;  // "open", "write", "fsync", "rename", ...
  int ofKind = 0;
  std::string path;
};

// The calls counted in `countFile` so far, in the order made; none while
// the file does not exist. A line still being written when the file is
// read (the injector appends each line with one write) is left out.
std::vector<CountedCall> CountedCalls(const std::string& countFile);

}  // namespace peltori::testing
