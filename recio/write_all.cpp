#include "recio/write_all.h"

#include <unistd.h>
#include <cerrno>
#include <cstddef>

namespace peltori {

bool WriteAll(int fd, std::string_view text) {
  const char* data = text.data();
  size_t size = text.size();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace peltori
