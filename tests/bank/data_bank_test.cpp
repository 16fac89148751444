// The model's texts know whether they hold a control byte from the moment
// their text is set, and through every copy.
#include <gtest/gtest.h>

#include <string>

#include "bank/data_bank.h"

namespace peltori {
namespace {

TEST(FixedText, KnowsItsControlBytesWheneverItsTextIsSet) {
  const struct {
    std::string text;
    bool controlByte;
  } cases[] = {
      {"", false},
      {"OAK", false},
      {"TAB\tIS NONE", false},
      {"\x80\xFF HIGH BYTES", false},
      {std::string("NUL\0", 4), true},
      {"ESC\x1B[2J", true},
      {"DEL\x7F", true},
      {"\n", true},
      {"PAST THE WIDTH OF A NAME\x07", false},  // cut to 23 columns: the BEL is gone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MaterialName name(c.text);
    EXPECT_EQ(name.holdsControlByte(), c.controlByte);
    MaterialName copied = name;
    EXPECT_EQ(copied.holdsControlByte(), c.controlByte);
    copied.assign("CLEAN");
    EXPECT_FALSE(copied.holdsControlByte());
    copied.assign(c.text);
    EXPECT_EQ(copied, name);
  }
}

TEST(FixedText, MovesWithItsMaterial) {
  DataBank bank;
  bank.slot(1).name.assign("A\x1B");
  bank.slot(2).comment.assign("\x07");
  std::swap(bank.slot(1), bank.slot(2));
  EXPECT_FALSE(bank.slot(1).name.holdsControlByte());
  EXPECT_TRUE(bank.slot(1).comment.holdsControlByte());
  EXPECT_TRUE(bank.slot(2).name.holdsControlByte());
  bank.slot(2).clear();
  EXPECT_FALSE(bank.slot(2).name.holdsControlByte());
}

}  // namespace
}  // namespace peltori
