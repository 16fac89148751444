// Fuzz target: the free-form number reader on arbitrary console bytes.
//
// The bytes are typed lines; the reader is called with the destination lists
// the prompts use (one integer, one real, an item number and a value into
// the item of that number) until the input ends. Every call must end in a
// status, reals must stay finite, and the end of input must last.
#include <sys/mman.h>
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "recio/free_form_reader.h"
#include "recio/unit.h"

using namespace peltori;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  int fd = memfd_create("fuzz", 0);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  lseek(fd, 0, SEEK_SET);
  Unit unit(Unit::ConsoleInNumber);
  unit.bindConsole(fd, -1, nullptr);

  std::int32_t number = 0;
  double real = 0;
  double items[21] = {};
  double scratch = 0;
  for (int call = 0; call < 4096; ++call) {
    IoStatus s;
    switch (call % 3) {
      case 0: s = FreeFormRead(unit, {&number}); break;
      case 1: s = FreeFormRead(unit, {&real}); break;
      case 2:
        s = FreeFormRead(unit, 2, [&](size_t index) -> Destination {
          if (index == 0) return Destination(&number);
          return Destination(number >= 1 && number <= 20 ? &items[number] : &scratch);
        });
        break;
    }
    if (!std::isfinite(real) || !std::isfinite(scratch)) std::abort();
    for (double v : items)
      if (!std::isfinite(v)) std::abort();
    if (s.endOfInput()) {
      if (!FreeFormRead(unit, {&real}).endOfInput()) std::abort();  // the end lasts
      break;
    }
  }
  close(fd);
  return 0;
}
