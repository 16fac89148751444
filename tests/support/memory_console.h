// The console in memory: the two console units bound to files in memory, so
// that records and whole dialogue steps can be run in the test's own
// process. The keyboard file holds what the user types; the screen file
// receives what the program shows. A unit on a file in memory reads and
// writes it as it would a disk file.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "recio/unit.h"

namespace peltori::testing {

// A file in memory: the bytes a unit reads, or the bytes it wrote.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes = {}) : fd_(::memfd_create("unit", MFD_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    append(bytes);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int fd() const { return fd_; }
  // A second descriptor on the same open file, for a unit that owns it.
  int dupFd() const { return ::fcntl(fd_, F_DUPFD_CLOEXEC, 0); }

  // Adds bytes at the end without moving the reading position.
  void append(std::string_view bytes) const {
    struct stat st {};
    ::fstat(fd_, &st);
    EXPECT_EQ(::pwrite(fd_, bytes.data(), bytes.size(), st.st_size),
              static_cast<ssize_t>(bytes.size()));
  }

  std::string bytes() const {
    std::string out;
    char buffer[65536];
    off_t at = 0;
    for (;;) {
      ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
      if (n <= 0) break;
      out.append(buffer, static_cast<size_t>(n));
      at += n;
    }
    return out;
  }

 private:
  int fd_;
};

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
