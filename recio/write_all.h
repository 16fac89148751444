// WriteAll: hands every byte of a text to a descriptor. The system may take
// fewer bytes than asked in one write (a pipe, a terminal, a signal): the
// rest is written again until all is out. A write interrupted before it took
// anything is tried again. False when the system refused a write; how much
// was written before is not told. Async-signal-safe (write(2) alone, no
// allocation): a signal handler may write a fixed text through it.
#pragma once

#include <string_view>

namespace peltori {

bool WriteAll(int fd, std::string_view text);

}  // namespace peltori
