// The preload fault injector (tests/faultinject) in a run of the real
// programs: the environment entries that load it, beside the FAULT_*
// entries that tell it which call to fail or where to count.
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

}  // namespace peltori::testing
