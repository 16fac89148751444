// Delete and Sort on the bank in memory: materials move whole, with all 40
// values, and the slot that Delete frees is cleared.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace peltori::testing
