// The records of the name file (PELNAM) as the save writes them, for the
// tests that build a bank or check the one a run left: a material's name in
// 23 columns and its comment in 75, and the terminator, a blank name; each
// record is ended by CR LF.
#pragma once

#include <string>
#include <string_view>

#include "support/screen_text.h"

namespace peltori::testing {

inline std::string NameRecord(std::string_view name, std::string_view comment = "") {
  return Padded(name, 23) + Padded(comment, 75) + "\r\n";
}

inline const std::string Terminator = std::string(23, ' ') + "\r\n";

}  // namespace peltori::testing
