// Running the programs under strace, for the tests that record or stop
// their system calls.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

namespace peltori::testing {

inline const char* const StraceBinary = "/usr/bin/strace";

// The environment of a traced run. The leak checker of a sanitizer build
// cannot work under a tracer: traced runs go without it (the untraced runs
// keep it).
inline std::vector<std::string> TraceableEnvironment() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string options = asan != nullptr ? asan : "";
  return {"ASAN_OPTIONS=" + options + (options.empty() ? "" : ":") + "detect_leaks=0"};
}

}  // namespace peltori::testing
