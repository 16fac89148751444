// Delete and Sort on the bank in memory: materials move whole, with all 40
// values, and the slot that Delete frees is cleared.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "dialogue/in_process.h"
#include "dialogue/operations.h"

namespace peltori::testing {
namespace {

TEST(DeleteMaterial, LaterMaterialsMoveUpWholeAndTheFreedSlotIsCleared) {
  const MaterialRecord p = Material("P", "first", 1), q = Material("Q", "second", 2),
                       r = Material("R", "third", 3), s = Material("S", "fourth", 4);
  InProcessDialogue dialogue(TypedLines({"2", "YES"}), {p, q, r, s});

  DeleteMaterial(dialogue.session);

  const DataBank& bank = dialogue.session.bank;
  EXPECT_EQ(bank.count, 3);
  EXPECT_EQ(bank.slot(1), p);
  EXPECT_EQ(bank.slot(2), r);
  EXPECT_EQ(bank.slot(3), s);
  EXPECT_EQ(bank.slot(4), MaterialRecord{});
  EXPECT_EQ(dialogue.session.materialNumber, 2);
}

TEST(DeleteMaterial, AnyAnswerButYLeavesTheBankAsItWas) {
  for (const char* answer : {"N", "yes", "", " Y"}) {
    const MaterialRecord p = Material("P", "first", 1), q = Material("Q", "second", 2);
    InProcessDialogue dialogue(TypedLines({"1", answer}), {p, q});
    DeleteMaterial(dialogue.session);
    EXPECT_EQ(dialogue.session.bank.count, 2) << '"' << answer << '"';
    EXPECT_EQ(dialogue.session.bank.slot(1), p) << '"' << answer << '"';
  }
}

TEST(SortDataBank, EqualNamesChangeOrderAsTheExchangesGive) {
  struct SortCase {
    std::initializer_list<MaterialRecord> before;
    std::initializer_list<MaterialRecord> after;
  };
  const MaterialRecord x1 = Material("X", "1", 1), x2 = Material("X", "2", 2),
                       w3 = Material("W", "3", 3), w2 = Material("W", "2", 2),
                       x3 = Material("X", "3", 3);
  const MaterialRecord lower = Material("oak", "", 0), blank = Material(" OAK", "", 0),
                       digit = Material("1OAK", "", 0), upper = Material("OAK", "", 0),
                       longer = Material("OAKS", "", 0);
  const SortCase cases[] = {
      {{x1, x2, w3}, {w3, x2, x1}},
      {{x1, w2, x3}, {w2, x1, x3}},
      {{lower, longer, upper, digit, blank}, {blank, digit, upper, longer, lower}},
      {{}, {}},
  };
  for (const SortCase& c : cases) {
    InProcessDialogue dialogue("", c.before);
    SortDataBank(dialogue.session);
    const DataBank& bank = dialogue.session.bank;
    ASSERT_EQ(bank.count, static_cast<int>(c.after.size()));
    int slot = 1;
    for (const MaterialRecord& expected : c.after) {
      EXPECT_EQ(bank.slot(slot).name, expected.name) << "slot " << slot;
      EXPECT_EQ(bank.slot(slot), expected) << "slot " << slot;
      ++slot;
    }
  }
}

// The exchanges as the rule above states them, on whole materials: the
// reference the sort is held to.
void ExchangeSort(DataBank& bank) {
  for (int slot = 1; slot <= bank.count; ++slot) {
    int later = slot + 1;
    while (later <= bank.count) {
      if (std::memcmp(bank.slot(later).name.data(), bank.slot(slot).name.data(), NameWidth) < 0) {
        std::swap(bank.slot(slot), bank.slot(later));
        later = slot + 1;
      } else {
        ++later;
      }
    }
  }
}

TEST(SortDataBank, MovesEveryMaterialAsTheExchangesOnWholeMaterialsDo) {
  // Names from few letters, so that many are equal, and from bytes above
  // 127 and control bytes, which compare as unsigned codes; every count of
  // materials from an empty bank to a full one.
  std::mt19937 random(31);
  const std::string letters[] = {"AB \x01", "\x80\xff a", "XYZ"};
  for (int count = 0; count <= BankCapacity; ++count) {
    for (const std::string& alphabet : letters) {
      InProcessDialogue dialogue("");
      DataBank& bank = dialogue.session.bank;
      for (int i = 1; i <= count; ++i) {
        std::string name;
        size_t length = random() % (NameWidth + 1);
        for (size_t k = 0; k < length; ++k) name.push_back(alphabet[random() % alphabet.size()]);
        bank.slot(++bank.count) = Material(name, std::to_string(i), i);
      }
      DataBank expected = dialogue.session.bank;
      ExchangeSort(expected);
      SortDataBank(dialogue.session);
      ASSERT_EQ(dialogue.session.bank.count, count);
      for (int slot = 1; slot <= count; ++slot)
        ASSERT_EQ(dialogue.session.bank.slot(slot), expected.slot(slot))
            << count << " materials, slot " << slot;
    }
  }
}

}  // namespace
}  // namespace peltori::testing
