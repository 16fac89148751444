// The menu's ends, in-process: Exit saves the bank in its directory and
// ends the run with status 0; the end of input at the menu ends it through
// the failure report with status 4 and leaves the directory as it was. The
// choice is the line's first character, compared exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/in_process.h"
#include "dialogue/main_loop.h"
#include "place/bank_place.h"
#include "recio/failure_report.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

struct MenuEndCase {
  const char* what;
  std::string typed;
  int status;
  bool saved;
  int menusShown;
};

int MenusShownIn(const std::string& screen) {
  int count = 0;
  const std::string menuEnd = "Enter your choice: A, C, D, E, S or V";
  for (size_t at = screen.find(menuEnd); at != std::string::npos; at = screen.find(menuEnd, at + 1))
    ++count;
  return count;
}

TEST(MainLoop, TheMenuEndsTheRunOnlyAtExitOrAtTheEndOfInput) {
  const std::vector<MenuEndCase> cases = {
      {"E", TypedLines({"E"}), 0, true, 1},
      {"EXIT: its first character", TypedLines({"EXIT"}), 0, true, 1},
      {"e is no choice: the list, its pause, then E", TypedLines({"e", "", "E"}), 0, true, 2},
      {"the end of input at the menu", "", ExitAfterFailure, false, 1},
  };
  for (const MenuEndCase& c : cases) {
    TempDir dir;
    InProcessDialogue dialogue(c.typed, {Material("OAK", "hard wood", 0)});
    dialogue.session.names.directory = dir.path();
    const BankPlace place(dialogue.session.names);
    dialogue.session.place = &place;

    const StepEnd end = dialogue.run([](Session& s) { MainLoop(s, LoopStart::AtMenu); });

    EXPECT_TRUE(end.runEnded) << c.what;
    EXPECT_EQ(end.status, c.status) << c.what;
    EXPECT_EQ(dir.exists("PELNAM"), c.saved) << c.what;
    EXPECT_EQ(MenusShownIn(dialogue.console.shown()), c.menusShown) << c.what;
    if (c.saved) {
      EXPECT_EQ(dir.read("PELNAM").rfind("OAK", 0), 0u) << c.what;
      EXPECT_EQ(end.standardError, "") << c.what;
    }
  }
}

}  // namespace
}  // namespace peltori::testing
