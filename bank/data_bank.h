// DataBank: the materials held in memory from start to Exit.
//
// Up to BankCapacity materials stand in slots 1 to `count`, numbered as the
// list shows them. Each has a 23-character name, a 75-character comment and
// 40 values; only the first PropertiesInUse values are ever shown or
// edited, but all 40 are loaded, saved and moved with their material.
// Slots above `count` hold no material and all their values are zero.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "recio/message_text.h"

namespace peltori {

constexpr int BankCapacity = 50;
constexpr int PropertiesInUse = 20;
constexpr int ValuesPerMaterial = 40;
constexpr int NameWidth = 23;
constexpr int CommentWidth = 75;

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

using MaterialName = FixedText<NameWidth>;
using MaterialComment = FixedText<CommentWidth>;

// Values numbered 1 to 40, as the catalogue numbers its properties.
struct PropertyValues {
  std::array<double, ValuesPerMaterial> items{};

  double& operator[](int item) { return items[static_cast<size_t>(item - 1)]; }
  double operator[](int item) const { return items[static_cast<size_t>(item - 1)]; }
  bool operator==(const PropertyValues&) const = default;
};

struct MaterialRecord {
  MaterialName name;
  MaterialComment comment;
  PropertyValues values;

  // A freed slot: blank name and comment, all 40 values zero.
  void clear() { *this = MaterialRecord{}; }
  bool operator==(const MaterialRecord&) const = default;
};

struct DataBank {
  int count = 0;
  std::array<MaterialRecord, BankCapacity> slots;

  MaterialRecord& slot(int number) { return slots[static_cast<size_t>(number - 1)]; }
  const MaterialRecord& slot(int number) const { return slots[static_cast<size_t>(number - 1)]; }
  bool full() const { return count >= BankCapacity; }
};

// The scratch row in which Add and Change build one material's values.
using WorkValues = PropertyValues;

}  // namespace peltori
