// The program on a real terminal: answers typed on the prompt's line, the
// interrupt key, and the signals that end it from outside.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::screens {
namespace {

// The terminal shows the program's "\n" as CR LF, and echoes Enter so.
const std::string PauseOnScreen = "Press \"RETURN\" <CR> to continue";
const std::string MenuPromptOnScreen = "Enter your choice: A, C, D, E, S or V";

void PutTwoMaterials(const TempDir& dir) {
  dir.write("PELNAM", NameFile({"ALPHA", "BETA"}));
  dir.write("PELDAT", ValueFile(2));
}

// Answers both pauses and waits for the menu's prompt.
void GoToMenu(PtySession& pty) {
  ASSERT_TRUE(pty.waitFor(PauseOnScreen)) << pty.screen();
  pty.typeLine("");
  ASSERT_TRUE(pty.waitFor("ALPHA")) << pty.screen();
  pty.typeLine("");
  ASSERT_TRUE(pty.waitFor(MenuPromptOnScreen)) << pty.screen();
}

TEST(Terminal, AnswersStandOnThePromptsLine) {
  TempDir dir;
  PutTwoMaterials(dir);
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.waitFor(PauseOnScreen)) << pty.screen();
  pty.typeLine("anything");
  ASSERT_TRUE(pty.waitFor(PauseOnScreen + "anything\r\n")) << pty.screen();
  ASSERT_TRUE(pty.waitFor("\r\n 1 ALPHA")) << pty.screen();
  pty.typeLine("");
  ASSERT_TRUE(pty.waitFor(MenuPromptOnScreen)) << pty.screen();
  pty.typeLine("E");
  EXPECT_EQ(pty.waitExit(), 0) << pty.screen();
  // The answer follows the prompt; Exit ends the screen's line once more.
  const std::string& screen = pty.screen();
  EXPECT_NE(screen.find(PauseOnScreen + "anything\r\n\r\nMaterial names"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.substr(screen.size() - MenuPromptOnScreen.size() - 5),
            MenuPromptOnScreen + "E\r\n\r\n");
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA", "BETA"}));
}

TEST(Terminal, TheWholeScreenIsTheProgramsRecordsWithTheTypedLines) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.waitFor(PauseOnScreen)) << pty.screen();
  pty.typeLine("");
  ASSERT_TRUE(pty.waitFor(MenuPromptOnScreen)) << pty.screen();
  pty.typeLine("E");
  ASSERT_EQ(pty.waitExit(), 0) << pty.screen();
  // What a pipe gets, with "\n" shown as CR LF and each answer echoed.
  std::string expected = Opening + "\n" + BankEmpty + Menu + "E\n" + "\n";
  std::string onScreen;
  for (char c : expected) onScreen += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(pty.screen(), onScreen);
}

struct StopCase {
  const char* what;
  int signal;  // 0: the interrupt key
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

class StoppedAtTheMenu : public ::testing::TestWithParam<StopCase> {};

TEST_P(StoppedAtTheMenu, EndsWithStatus1AndLeavesTheFiles) {
  TempDir dir;
  // Line ends that an Exit would change: any write would show.
  dir.write("PELNAM", WithLineEnds(NameFile({"ALPHA", "BETA"}), "\n"));
  dir.write("PELDAT", WithLineEnds(ValueFile(2), "\n"));
  auto before = Snapshot(dir);
  PtySession pty(dir.path());
  GoToMenu(pty);
  if (GetParam().signal == 0)
    pty.interrupt();
  else
    pty.sendSignal(GetParam().signal);
  EXPECT_EQ(pty.waitExit(), 1) << pty.screen();
  EXPECT_EQ(pty.signal(), 0);
  EXPECT_EQ(Snapshot(dir), before);
  const std::string& screen = pty.screen();
  EXPECT_EQ(screen.find("in _MAIN"), std::string::npos) << screen;  // no report
  // The screen's line is ended after the prompt (and the ^C echoed there).
  std::string end =
      GetParam().signal == 0 ? MenuPromptOnScreen + "^C\r\n" : MenuPromptOnScreen + "\r\n";
  ASSERT_GE(screen.size(), end.size());
  EXPECT_EQ(screen.substr(screen.size() - end.size()), end) << screen;
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedAtTheMenu,
                         ::testing::Values(StopCase{"interrupt_key", 0},
                                           StopCase{"sigterm", SIGTERM},
                                           StopCase{"sighup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Terminal, InterruptAtTheFirstPauseCreatesNoFile) {
  TempDir dir;
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.waitFor(PauseOnScreen)) << pty.screen();
  pty.interrupt();
  EXPECT_EQ(pty.waitExit(), 1) << pty.screen();
  EXPECT_EQ(dir.names(), std::vector<std::string>{});
  EXPECT_EQ(pty.screen().find("in _MAIN"), std::string::npos);
}

TEST(Terminal, InterruptWhileAnAnswerIsHalfTyped) {
  TempDir dir;
  PutTwoMaterials(dir);
  auto before = Snapshot(dir);
  PtySession pty(dir.path());
  GoToMenu(pty);
  pty.type("EXI");  // not yet ended with Enter: nothing read
  ASSERT_TRUE(pty.waitFor(MenuPromptOnScreen + "EXI")) << pty.screen();
  pty.interrupt();
  EXPECT_EQ(pty.waitExit(), 1) << pty.screen();
  EXPECT_EQ(Snapshot(dir), before);
}

}  // namespace
}  // namespace peltori::testing::screens
