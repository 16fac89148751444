// DataBank: the materials held in memory from start to Exit.
//
// Up to BankCapacity materials stand in slots 1 to `count`, numbered as the
// list shows them. Each has a 23-character name, a 75-character comment and
// 40 values; only the first PropertiesInUse values are ever shown or
// edited, but all 40 are loaded, saved and moved with their material.
// Slots above `count` hold no material and all their values are zero.
#pragma once

#include <array>
#include <cstddef>

#include "recio/fixed_text.h"

namespace peltori {

constexpr int BankCapacity = 50;
constexpr int PropertiesInUse = 20;
constexpr int ValuesPerMaterial = 40;
constexpr int NameWidth = 23;
constexpr int CommentWidth = 75;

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
