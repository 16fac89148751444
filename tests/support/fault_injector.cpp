#include "support/fault_injector.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifndef PELTORI_FAULTINJECT
#error "PELTORI_FAULTINJECT names the fault injector's library"
#endif

namespace peltori::testing {

std::string FaultInjectorLibrary() { return PELTORI_FAULTINJECT; }

std::vector<std::string> WithFaultInjector(std::vector<std::string> settings) {
  settings.push_back("LD_PRELOAD=" + FaultInjectorLibrary());
  const char* asan = std::getenv("ASAN_OPTIONS");
  settings.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                     (asan != nullptr && *asan != '\0' ? ":" : "") + "verify_asan_link_order=0");
  return settings;
}

std::vector<CountedCall> CountedCalls(const std::string& countFile) {
  std::vector<CountedCall> calls;
  std::ifstream in(countFile);
  std::string line;
  while (std::getline(in, line)) {
    // A last line without its line end is one the injector has not yet
    // finished writing.
    if (in.eof()) break;
    std::istringstream fields(line);
    CountedCall call;
    if (!(fields >> call.index >> call.kind >> call.ofKind)) break;
    std::getline(fields >> std::ws, call.path);
    calls.push_back(call);
  }
  return calls;
}

}  // namespace peltori::testing
