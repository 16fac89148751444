// The records of the name file (PELNAM) as the save writes them, for the
// tests that build a bank or check the one a run left: a material's name in
// 23 columns and its comment in 75, and the terminator, a blank name; each
// record is ended by CR LF.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "bank/data_bank.h"
#include "support/screen_text.h"

namespace peltori::testing {

inline std::string NameRecord(std::string_view name, std::string_view comment = "") {
  return Padded(name, 23) + Padded(comment, 75) + "\r\n";
}

inline const std::string Terminator = std::string(23, ' ') + "\r\n";

// A material in memory: its name, comment and the values given as (item,
// value); every other value 0.
inline MaterialRecord Material(std::string_view name, std::string_view comment,
                               std::initializer_list<std::pair<int, double>> values = {}) {
  MaterialRecord m;
  m.name.assign(name);
  m.comment.assign(comment);
  for (auto [item, value] : values) m.values[item] = value;
  return m;
}

}  // namespace peltori::testing
