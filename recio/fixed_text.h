// FixedText: a blank-padded character field of fixed width, as the
// program holds a name, a comment or a file name setting.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "recio/message_text.h"

namespace peltori {

// A blank-padded character field of fixed width. Whether it holds a control
// byte (recio/message_text.h) is found once, whenever its text is set, and
// kept with it: a screen that shows it never looks at its bytes again.
template <size_t Width>
class FixedText {
 public:
  constexpr FixedText() { chars_.fill(' '); }
  constexpr explicit FixedText(std::string_view text) { assign(text); }

  // A shorter text is followed by blanks, a longer one cut to the width.
  constexpr void assign(std::string_view text) {
    size_t n = std::min(text.size(), Width);
    std::copy_n(text.begin(), n, chars_.begin());
    std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(n), chars_.end(), ' ');
    controlByte_ = HoldsControlByte(view());
  }
  constexpr std::string_view view() const { return {chars_.data(), Width}; }
  constexpr const char* data() const { return chars_.data(); }
  constexpr bool holdsControlByte() const { return controlByte_; }
  // Blank means blank characters (code 32) only.
  constexpr bool blank() const {
    return std::all_of(chars_.begin(), chars_.end(), [](char c) { return c == ' '; });
  }
  constexpr bool operator==(const FixedText&) const = default;

 private:
  std::array<char, Width> chars_;
  bool controlByte_ = false;
};

}  // namespace peltori
