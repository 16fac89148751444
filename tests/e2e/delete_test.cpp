// Delete: choosing, confirming and removing a material; the later materials
// move up one number with their comments and all 40 values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/operations_support.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::ops {
namespace {

const std::string NumberPrompt =
    Shown(" Enter the number of the material to be deleted from the data bank");
const std::string OutOfRange = Shown(" VALUE NUMBER OUTSIDE OF PERMITTED RANGE.");

std::string ConfirmationShown(int number, std::string_view name) {
  return Shown(
      {" The material to be deleted is", Entry(number, name), " Proceed with deletion? Ans (Y/N)"});
}

const std::vector<Material> PQRS = {{"P", "comment of P", 11},
                                    {"Q", "comment of Q", 22},
                                    {"R", "comment of R", 33},
                                    {"S", "comment of S", 44}};

std::vector<Material> Without(std::vector<Material> bank, int number) {
  if (number > 0) bank.erase(bank.begin() + (number - 1));
  return bank;
}

TEST(Delete, RemovesTheConfirmedMaterial) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;  // typed at the number prompt
    std::string shown;               // the prompts and messages before the confirmation
    int offered;                     // the material offered for deletion
    const char* answer;
    int removed;  // 0: none
  };
  const std::string once = NumberPrompt;
  const Case cases[] = {
      {"the first", {"1"}, once, 1, "Y", 1},
      {"a middle one", {"2"}, once, 2, "Y", 2},
      {"the last", {"4"}, once, 4, "Y", 4},
      {"YES deletes", {"3"}, once, 3, "YES", 3},
      {"yes does not", {"3"}, once, 3, "yes", 0},
      {"N does not", {"3"}, once, 3, "N", 0},
      {"a blank and Y does not", {"3"}, once, 3, " Y", 0},
      {"an empty line does not", {"3"}, once, 3, "", 0},
      {"2.9 is 2", {"2.9"}, once, 2, "Y", 2},
      {"0, 5 and -1 are outside",
       {"0", "5", "-1", "2"},
       once + OutOfRange + once + OutOfRange + once + OutOfRange + once,
       2,
       "Y",
       2},
      {"a failed read asks again", {"x", "", "1"}, once + once, 1, "Y", 1},
      {"a comma before any number is 0", {",", "1"}, once + OutOfRange + once, 1, "Y", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteBank(dir, PQRS);
    std::vector<std::string> lines = {"", "", "D"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.insert(lines.end(), {c.answer, "", "E"});
    RunResult r = RunPeltori(dir.path(), Typed(lines));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], c.shown + ConfirmationShown(c.offered, PQRS[c.offered - 1].name));

    std::vector<Material> after = Without(PQRS, c.removed);
    ExpectBankAfter(r.out, dir, after);
  }
}

TEST(Delete, TheOnlyMaterialLeavesAnEmptyBank) {
  TempDir dir;
  WriteBank(dir, {{"ONLY", "alone", 1}});
  RunResult r = RunPeltori(dir.path(), Typed({"", "", "D", "1", "Y", "", "E"}));
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  std::vector<std::string> lists = ListedEntries(r.out);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1], "");
  EXPECT_EQ(dir.read("PELNAM"), BankNameFile({}));
}

// A comma alone keeps the number of the last deletion, which now names the
// material that moved up into its slot, or none.
TEST(Delete, CommaAloneAfterADeletion) {
  {
    SCOPED_TRACE("a material moved up into slot 3");
    TempDir dir;
    WriteBank(dir, PQRS);
    RunResult r =
        RunPeltori(dir.path(), Typed({"", "", "D", "3", "Y", "", "D", ",", "Y", "", "E"}));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1], NumberPrompt + ConfirmationShown(3, "S"));
    EXPECT_EQ(dir.read("PELNAM"), BankNameFile({PQRS[0], PQRS[1]}));
    EXPECT_EQ(dir.read("PELDAT"), BankValueFile({PQRS[0], PQRS[1]}));
  }
  {
    SCOPED_TRACE("the last material was deleted");
    TempDir dir;
    const std::vector<Material> pqr = {PQRS[0], PQRS[1], PQRS[2]};
    WriteBank(dir, pqr);
    RunResult r =
        RunPeltori(dir.path(), Typed({"", "", "D", "3", "Y", "", "D", ",", "1", "N", "", "E"}));
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[1], NumberPrompt + OutOfRange + NumberPrompt + ConfirmationShown(1, "P"));
    EXPECT_EQ(dir.read("PELNAM"), BankNameFile({PQRS[0], PQRS[1]}));
  }
}

}  // namespace
}  // namespace peltori::testing::ops
