#include "support/fault_injector.h"

#include <cstdlib>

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

}  // namespace peltori::testing
