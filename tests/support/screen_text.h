// The texts the tests expect, built the way the screen and the files show
// them: a record on the screen is a line end followed by the record without
// its first character (an empty record is the line end alone), and a field
// is its text cut or blank-filled to its width.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace peltori::testing {

inline std::string Shown(std::string_view record) {
  // Built by appending: "\n" + std::string(...) makes GCC 12 warn falsely
  // (-Wrestrict, GCC bug 105329) in every test that expands it.
  std::string shown = "\n";
  shown += record.empty() ? record : record.substr(1);
  return shown;
}
inline std::string Shown(std::initializer_list<std::string_view> records) {
  std::string text;
  for (std::string_view record : records) text += Shown(record);
  return text;
}

inline std::string Padded(std::string_view text, size_t width) {
  std::string padded(text.substr(0, std::min(text.size(), width)));
  padded.resize(width, ' ');
  return padded;
}

}  // namespace peltori::testing
