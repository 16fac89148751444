// Who holds a bank's lock, read from the system's list of locks.
#include <gtest/gtest.h>

#include <string>

#include "bank/bank_lock.h"

namespace peltori {
namespace {

constexpr const char* Device = "00:2d:4711";

struct ListCase {
  const char* what;
  std::string locks;
  long holder;
};

TEST(LockHolderListed, FindsTheFlockOfTheFileAndNothingElse) {
  const ListCase cases[] = {
      {"the holder", "1: FLOCK  ADVISORY  WRITE 1234 00:2d:4711 0 EOF\n", 1234},
      {"among others, the last line without its end",
       "1: POSIX  ADVISORY  WRITE 99 00:2d:4711 0 EOF\n"
       "2: FLOCK  ADVISORY  WRITE 77 00:2d:4712 0 EOF\n"
       "3: FLOCK  ADVISORY  WRITE 5678 00:2d:4711 0 EOF",
       5678},
      {"a waiter before the holder is passed over",
       "1: FLOCK  ADVISORY  WRITE 1234 00:2d:4711 0 EOF\n"
       "1: -> FLOCK  ADVISORY  WRITE 4321 00:2d:4711 0 EOF\n",
       1234},
      {"only a waiter", "1: -> FLOCK  ADVISORY  WRITE 4321 00:2d:4711 0 EOF\n", -1},
      {"a POSIX lock is not the bank's", "1: POSIX  ADVISORY  WRITE 1234 00:2d:4711 0 EOF\n", -1},
      {"another file", "1: FLOCK  ADVISORY  WRITE 1234 00:2d:47110 0 EOF\n", -1},
      {"a holder this process cannot see", "1: FLOCK  ADVISORY  WRITE 0 00:2d:4711 0 EOF\n", 0},
      {"tabs between the fields", "1:\tFLOCK\tADVISORY\tWRITE\t42\t00:2d:4711\t0\tEOF\n", 42},
      {"a line cut short", "1: FLOCK  ADVISORY  WRITE 1234\n", -1},
      {"a number that is none", "1: FLOCK  ADVISORY  WRITE 12x4 00:2d:4711 0 EOF\n", -1},
      {"an empty list", "", -1},
  };
  for (const ListCase& c : cases) EXPECT_EQ(LockHolderListed(c.locks, Device), c.holder) << c.what;
}

}  // namespace
}  // namespace peltori
