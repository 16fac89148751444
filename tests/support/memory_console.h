// The console in memory: the two console units bound to files in memory, so
// that records and whole dialogue steps can be run in the test's own
// process. The keyboard file holds what the user types; the screen file
// receives what the program shows.
#pragma once

#include <string>
#include <string_view>

#include "recio/unit.h"
#include "support/memory_file.h"

namespace peltori::testing {

// The console units of `units` (by default units of its own) bound to a
// keyboard and a screen in memory; they are closed at the end. The screen
// receives what is shown when the program reads or closes the console, as a
// real screen would.
class Console {
 public:
  explicit Console(std::string_view typed = {}) : Console(ownUnits_, typed) {}
  Console(Units& bound, std::string_view typed) : units(bound), keyboard(typed) {
    units.consoleOut.bindConsole(keyboard.fd(), screen.fd(), nullptr);
    units.consoleIn.bindConsole(keyboard.fd(), screen.fd(), &units.consoleOut);
  }
  ~Console() { CloseAllUnits(units); }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  std::string shown() const { return screen.bytes(); }

 private:
  Units ownUnits_;  // unused when the console binds units of the caller

 public:
  Units& units;
  MemoryFile keyboard;
  MemoryFile screen;
};

}  // namespace peltori::testing
