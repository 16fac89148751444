// Sort: the bank in name order, each name with its own comment and values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/operations_support.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::ops {
namespace {

const std::string SortingShown = Shown(" Sorting data base");

std::vector<Material> Descending50() {
  std::vector<Material> bank;
  for (int i = 50; i >= 1; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "NAME %02d", i);
    bank.push_back({name, "comment " + std::to_string(i), i});
  }
  return bank;
}

TEST(Sort, OrdersTheBankByName) {
  struct Case {
    const char* what;
    std::vector<Material> bank;
    std::vector<int> order;  // the materials afterwards, by their slot before
  };
  const std::string prefix20(20, 'A');
  std::vector<int> ascending50;
  for (int i = 50; i >= 1; --i) ascending50.push_back(i);
  const Case cases[] = {
      {"R, Q, P", {{"R", "r", 1}, {"Q", "q", 2}, {"P", "p", 3}}, {3, 2, 1}},
      // Equal names are never exchanged, but the exchanges with a lower
      // name can still turn their order round.
      {"X1, X2, W",
       {{"X", "comment 1", 1}, {"X", "comment 2", 2}, {"W", "comment 3", 3}},
       {3, 2, 1}},
      {"X1, W2, X3",
       {{"X", "comment 1", 1}, {"W", "comment 2", 2}, {"X", "comment 3", 3}},
       {2, 1, 3}},
      {"already in order", {{"A", "a", 1}, {"B", "b", 2}, {"C", "c", 3}}, {1, 2, 3}},
      {"one material", {{"ONLY", "o", 1}}, {1}},
      {"lowercase after every capital", {{"apple", "a", 1}, {"ZEBRA", "z", 2}}, {2, 1}},
      {"a leading blank before digits and letters",
       {{"9LIVES", "9", 1}, {"ALPHA", "a", 2}, {" ZED", "z", 3}},
       {3, 1, 2}},
      {"a leading part before the longer name", {{"ABC", "3", 1}, {"AB", "2", 2}}, {2, 1}},
      {"names that differ after position 20",
       {{prefix20 + "ZZB", "b", 1}, {prefix20 + "ZZA", "a", 2}, {prefix20 + "Z", "z", 3}},
       {3, 2, 1}},
      {"bytes above 127 after every letter",
       {{"\xC4LV", "a", 1}, {"zoo", "z", 2}, {"ZOO", "Z", 3}},
       {3, 2, 1}},
      {"50 in descending order", Descending50(), ascending50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBank(dir, c.bank);
    RunResult r = RunPeltori(dir.path(), Typed({"", "", "S", "", "E"}));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], SortingShown);

    std::vector<Material> sorted;
    for (int slot : c.order) sorted.push_back(c.bank[static_cast<size_t>(slot - 1)]);
    ExpectBankAfter(r.out, dir, sorted);
  }
}

TEST(Sort, EmptyBankOnlySaysSorting) {
  TempDir dir;
  WriteBank(dir, {});
  RunResult r = RunPeltori(dir.path(), Typed({"", "S", "", "E"}));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  std::vector<std::string> parts = AfterEachMenu(r.out);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], SortingShown);
  std::vector<std::string> lists = ListedEntries(r.out);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0], "");
}

}  // namespace
}  // namespace peltori::testing::ops
