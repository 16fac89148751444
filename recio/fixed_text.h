// FixedText: a blank-padded character field of fixed width, as the
// program holds a name, a comment or a file name setting.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace peltori {

// A blank-padded character field of fixed width.
template <size_t Width>
struct FixedText {
  std::array<char, Width> chars;

  FixedText() { chars.fill(' '); }
  explicit FixedText(std::string_view text) { assign(text); }

  // A shorter text is followed by blanks, a longer one cut to the width.
  void assign(std::string_view text) {
    size_t n = std::min(text.size(), Width);
    std::copy_n(text.begin(), n, chars.begin());
    std::fill(chars.begin() + static_cast<std::ptrdiff_t>(n), chars.end(), ' ');
  }
  std::string_view view() const { return {chars.data(), Width}; }
  std::span<char> span() { return {chars.data(), Width}; }
  // Blank means blank characters (code 32) only.
  bool blank() const {
    return std::all_of(chars.begin(), chars.end(), [](char c) { return c == ' '; });
  }
  bool operator==(const FixedText&) const = default;
};

}  // namespace peltori
