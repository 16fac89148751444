// MemoryFile: a file in memory (memfd) for a unit or reader to read from or
// write to, without a directory. It is created holding `bytes`, read from
// its start; append() adds at the end without moving the reading position,
// so a test can hand input over piece by piece.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace peltori::testing {

class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes = {}) : fd_(::memfd_create("test", MFD_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    append(bytes);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int fd() const { return fd_; }
  // A second descriptor on the same open file, for a unit that owns it.
  int dupFd() const { return ::fcntl(fd_, F_DUPFD_CLOEXEC, 0); }

  void append(std::string_view bytes) const {
    struct stat st {};
    ::fstat(fd_, &st);
    EXPECT_EQ(::pwrite(fd_, bytes.data(), bytes.size(), st.st_size),
              static_cast<ssize_t>(bytes.size()));
  }

  // Every byte of the file, wherever the reading position stands.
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

}  // namespace peltori::testing
