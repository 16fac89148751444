// The program driven through pipes, as a script drives it: a script that
// writes each answer only once its prompt has come must never wait on a
// prompt the program holds back, and what the screen shows is byte for
// byte what a run fed all its answers at once shows.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::screens {
namespace {

const std::string PauseText = "Press \"RETURN\" <CR> to continue";
const std::string MenuText = "Enter your choice: A, C, D, E, S or V";

struct Step {
  std::string shown;   // the screen ends with this before the answer is written
  std::string answer;  // a line, without its end
};

// Two materials: start, view material 2, then material 1, exit.
const std::vector<Step> Steps = {
    {PauseText, ""}, {PauseText, ""}, {MenuText, "V"}, {"DISPLAYED", "2"}, {PauseText, ""},
    {PauseText, ""}, {PauseText, ""}, {MenuText, "V"}, {"DISPLAYED", "1"}, {PauseText, ""},
    {PauseText, ""}, {PauseText, ""}, {MenuText, "E"},
};

void PutTwoMaterials(const TempDir& dir) {
  dir.write("PELNAM", NameFile({"ALPHA", "BETA"}));
  dir.write("PELDAT", ValueFile(2));
}

std::string AllAnswers() {
  std::string all;
  for (const Step& step : Steps) all += step.answer + "\n";
  return all;
}

// Waits until the screen has grown past `after` bytes and ends with
// `text`, blanks after it aside: the prompt is there whole.
bool AwaitPrompt(PipeSession& script, size_t after, const std::string& text) {
  return script.waitUntil([&](const std::string& screen) {
    size_t end = screen.find_last_not_of(' ');
    if (screen.size() <= after || end == std::string::npos || end + 1 < text.size()) return false;
    return screen.compare(end + 1 - text.size(), text.size(), text) == 0;
  });
}

TEST(ScriptThroughPipes, EachPromptIsShownBeforeTheProgramWaitsForItsAnswer) {
  TempDir fed;
  PutTwoMaterials(fed);
  RunResult atOnce = RunPeltori(fed.path(), AllAnswers());
  ASSERT_EQ(atOnce.exitStatus, 0) << atOnce.out;

  TempDir dir;
  PutTwoMaterials(dir);
  PipeSession script(dir.path());
  size_t answeredAt = 0;
  for (size_t i = 0; i < Steps.size(); ++i) {
    const Step& step = Steps[i];
    // The program waits for this answer: its prompt must have come whole.
    ASSERT_TRUE(AwaitPrompt(script, answeredAt, step.shown))
        << "step " << i << ": waiting for \"" << step.shown << "\"\n"
        << script.screen();
    // The screen so far is what the run fed at once showed before this point.
    ASSERT_EQ(atOnce.out.compare(0, script.screen().size(), script.screen()), 0)
        << "step " << i << "\n"
        << script.screen();
    answeredAt = script.screen().size();
    script.type(step.answer + "\n");
  }
  ASSERT_EQ(script.waitExit(), 0) << script.screen();
  EXPECT_EQ(script.screen(), atOnce.out);
  EXPECT_EQ(dir.read("PELNAM"), fed.read("PELNAM"));
  EXPECT_EQ(dir.read("PELDAT"), fed.read("PELDAT"));
}

// A signal while the program waits at the menu: every line shown up to the
// prompt has reached the pipe, and the run ends as at a terminal.
TEST(ScriptThroughPipes, ASignalAtThePromptFindsTheScreenShown) {
  TempDir dir;
  PutTwoMaterials(dir);
  auto before = Snapshot(dir);
  PipeSession script(dir.path());
  size_t answeredAt = 0;
  for (const std::string& prompt : {PauseText, PauseText, MenuText}) {
    ASSERT_TRUE(AwaitPrompt(script, answeredAt, prompt)) << script.screen();
    answeredAt = script.screen().size();
    if (prompt != MenuText) script.type("\n");
  }
  script.sendSignal(SIGTERM);
  EXPECT_EQ(script.waitExit(), 1) << script.screen();
  EXPECT_EQ(Snapshot(dir), before);
  // The screen's line is ended after the prompt, as at a terminal.
  const std::string& screen = script.screen();
  ASSERT_GT(screen.size(), answeredAt);
  EXPECT_EQ(screen.substr(answeredAt), "\n") << screen;
}

}  // namespace
}  // namespace peltori::testing::screens
