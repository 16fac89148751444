// What the user types: lines, each ended by Enter. Through a pipe Enter is
// "\n"; on a pseudo-terminal (PtySession::type) it is the key's "\r".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace peltori::testing {

inline constexpr std::string_view TerminalEnter = "\r";

inline std::string Typed(const std::vector<std::string>& lines, std::string_view enter = "\n") {
  std::string input;
  for (const std::string& line : lines) {
    input += line;
    input += enter;
  }
  return input;
}

}  // namespace peltori::testing
