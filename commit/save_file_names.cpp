/*
 * Draws a save's id and joins it to a file's bare name, touching no file, so whether a name is
 * free is for the caller to find out.
 */
#include "commit/save_file_names.h"

#include <sys/random.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace peltori::save_file_names {

std::string NewId() {
  unsigned char bytes[8] = {};
  // GRND_NONBLOCK makes the call fail rather than wait for the random source; a short count takes
  // the fallback too.
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No random source yet: the clock and the process number, mixed.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long mixed =
        static_cast<unsigned long long>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
        static_cast<unsigned long long>(now.tv_sec) << 20 ^
        static_cast<unsigned long long>(::getpid());
    std::memcpy(bytes, &mixed, sizeof bytes);
  }
  static const char HexDigits[] = "0123456789abcdef";
  std::string id;
  // High half first and zeros kept, so 8 bytes always give 16 digits: 0x0a becomes "0a".
  for (unsigned char b : bytes) {
    id.push_back(HexDigits[b >> 4]);
    id.push_back(HexDigits[b & 15]);
  }
  return id;
}

std::string Temporary(std::string_view name, std::string_view id) {
  return std::string(name) + "." + std::string(id) + ".tmp";
}

std::string SecondName(std::string_view name, std::string_view id) {
  return std::string(name) + "." + std::string(id) + ".old";
}

}  // namespace peltori::save_file_names
