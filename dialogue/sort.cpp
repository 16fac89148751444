// Sort: the bank in ascending order of names, each material moving whole
// (name, comment, all 40 values).
//
// Names are compared as 23 bytes from the left, each an unsigned code: the
// blank sorts below digits and letters, capitals below lowercase. For each
// slot in turn every later slot is scanned; a lower name found there trades
// places with the one in the slot, and the scan starts again just after the
// slot. Equal names are never exchanged, but this sequence of exchanges can
// still change their order (X1, X2, W ends as W, X2, X1).
//
// The exchanges are made on the slots' numbers, each beside its name as
// three 64-bit words compared in order (which compares the bytes as memcmp
// does); the materials then move once, each to its place.
#include <array>
#include <cstdint>
#include <utility>

#include "bank/data_bank.h"
#include "dialogue/answers.h"
#include "dialogue/operations.h"
#include "dialogue/screens.h"

namespace peltori {

namespace {

// A name as three words, its bytes from the most significant down; the 24th
// byte is 0 in every key.
struct NameKey {
  std::array<std::uint64_t, 3> words{};

  NameKey() = default;
  explicit NameKey(const MaterialName& name) {
    for (size_t i = 0; i < NameWidth; ++i)
      words[i / 8] |= std::uint64_t{static_cast<unsigned char>(name.data()[i])}
                      << (56 - 8 * (i % 8));
  }
  bool operator<(const NameKey& other) const {
    if (words[0] != other.words[0]) return words[0] < other.words[0];
    if (words[1] != other.words[1]) return words[1] < other.words[1];
    return words[2] < other.words[2];
  }
};

}  // namespace

void SortDataBank(Session& session) {
  Show(session, screens::Sorting);
  DataBank& bank = session.bank;
  auto count = static_cast<size_t>(bank.count);
  std::array<std::uint8_t, BankCapacity> from{};  // the slot (from 0) each place takes
  std::array<NameKey, BankCapacity> keys;
  for (size_t i = 0; i < count; ++i) {
    from[i] = static_cast<std::uint8_t>(i);
    keys[i] = NameKey(bank.slots[i].name);
  }
  for (size_t slot = 0; slot < count; ++slot) {
    size_t later = slot + 1;
    while (later < count) {
      if (keys[later] < keys[slot]) {
        std::swap(keys[slot], keys[later]);
        std::swap(from[slot], from[later]);
        later = slot + 1;
      } else {
        ++later;
      }
    }
  }
  // Slot i takes the material of slot from[i]. Followed round each cycle
  // of these moves, every material is moved once and only one is held
  // aside, rather than a copy of the whole bank.
  std::array<bool, BankCapacity> placed{};
  for (size_t start = 0; start < count; ++start) {
    if (placed[start]) continue;
    placed[start] = true;
    if (from[start] == start) continue;
    const MaterialRecord held = bank.slots[start];
    size_t to = start;
    for (size_t next = from[to]; next != start; to = next, next = from[to]) {
      bank.slots[to] = bank.slots[next];
      placed[next] = true;
    }
    bank.slots[to] = held;
  }
}

}  // namespace peltori
