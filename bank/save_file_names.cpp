#include "bank/save_file_names.h"

#include <sys/random.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace peltori::SaveFileNames {

std::string NewId() {
  unsigned char bytes[8] = {};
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
  static const char digits[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id.push_back(digits[b >> 4]);
    id.push_back(digits[b & 15]);
  }
  return id;
}

std::string Temporary(std::string_view name, std::string_view id) {
  return std::string(name) + "." + std::string(id) + ".tmp";
}

std::string SecondName(std::string_view name, std::string_view id) {
  return std::string(name) + "." + std::string(id) + ".old";
}

// Grammar: base "." id "." ("tmp" | "old"), where id is 16 lowercase
// hexadecimal digits (this release) or 1 to 10 decimal digits (a process
// number, as earlier releases named them).
bool Parse(std::string_view name, std::string_view base, std::string& id, Kind& kind) {
  if (name.size() < base.size() + 6 || name.substr(0, base.size()) != base ||
      name[base.size()] != '.')
    return false;
  std::string_view rest = name.substr(base.size() + 1);
  std::string_view suffix = rest.substr(rest.size() - 4);
  if (suffix == ".tmp")
    kind = Kind::Temporary;
  else if (suffix == ".old")
    kind = Kind::SecondName;
  else
    return false;
  std::string_view digits = rest.substr(0, rest.size() - 4);
  auto all = [&](auto accepts) {
    for (char c : digits)
      if (!accepts(c)) return false;
    return true;
  };
  bool random = digits.size() == 16 &&
                all([](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  bool processNumber =
      !digits.empty() && digits.size() <= 10 && all([](char c) { return c >= '0' && c <= '9'; });
  if (!random && !processNumber) return false;
  id = std::string(digits);
  return true;
}

}  // namespace peltori::SaveFileNames
