// The number prompts: the shared material number, and the end of input,
// which every number prompt answers by ending the program through the
// failure report instead of asking again for ever.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogue/correction_loop.h"
#include "dialogue/in_process.h"
#include "dialogue/material_prompts.h"
#include "dialogue/operations.h"
#include "dialogue/screens.h"
#include "recio/failure_report.h"

namespace peltori::testing {
namespace {

struct NumberCase {
  const char* typed;
  std::int32_t before;
  std::int32_t after;
};

TEST(MaterialNumber, EveryNumberReadIsKeptAndAMissingOneLeavesTheLast) {
  const std::vector<NumberCase> cases = {
      {"3", 0, 3},    // in range
      {"7", 2, 7},    // out of range: kept all the same, the caller tests it
      {"-1", 2, -1},  //
      {"2.9", 0, 2},  // cut toward zero
      {",", 2, 2},    // a comma alone supplies no number
      {"/", 5, 5},    // nor does a slash
      {",", 0, 0},    // at start: 0
      {"", 0, 4},     // an empty line does not end the read: the next line does
  };
  for (const NumberCase& c : cases) {
    std::string typed = TypedLines({c.typed});
    if (std::string(c.typed).empty()) typed += TypedLines({"4"});
    InProcessDialogue dialogue(typed);
    dialogue.session.materialNumber = c.before;
    ReadMaterialNumber(dialogue.session, screens::ChangeNumberPrompt);
    EXPECT_EQ(dialogue.session.materialNumber, c.after) << '"' << c.typed << '"';
  }
}

TEST(MaterialNumber, AFailedReadAsksAgain) {
  InProcessDialogue dialogue(TypedLines({"abc", "99999999999", "2"}));
  ReadMaterialNumber(dialogue.session, screens::DeleteNumberPrompt);
  EXPECT_EQ(dialogue.session.materialNumber, 2);
  CloseAllUnits(dialogue.session.units);
  const std::string prompt = "\nEnter the number of the material to be deleted from the data bank";
  EXPECT_EQ(dialogue.console.shown(), prompt + prompt + prompt + "\n");
}

// Each number prompt, with input that reaches the end at that prompt.
struct EndCase {
  const char* prompt;
  std::string typed;
  std::function<void(Session&)> step;
};

TEST(NumberPrompts, TheEndOfInputEndsTheProgramThroughTheFailureReport) {
  const MaterialRecord oak = Material("OAK", "hard wood", 0);
  const std::vector<EndCase> cases = {
      {"material number", "",
       [](Session& s) { ReadMaterialNumber(s, screens::ChangeNumberPrompt); }},
      {"material number after a failed read", TypedLines({"x"}),
       [](Session& s) { ReadMaterialNumber(s, screens::DeleteNumberPrompt); }},
      {"view number", "", [](Session& s) { ViewMaterial(s); }},
      {"value entry of Add", TypedLines({"PINE", "Y", "soft wood", "Y", "1.5"}),
       [](Session& s) { AddMaterial(s); }},
      {"correction pair", TypedLines({"3,1.5"}),
       [](Session& s) {
         WorkValues work;
         CorrectionLoop(s, work);
       }},
  };
  for (const EndCase& c : cases) {
    InProcessDialogue dialogue(c.typed, {oak});
    const StepEnd end = dialogue.run(c.step);
    EXPECT_TRUE(end.runEnded) << c.prompt << ": the step returned, the prompt did not stop the run";
    EXPECT_EQ(end.status, ExitAfterFailure) << c.prompt;
    EXPECT_NE(end.standardError.find("\r\nEnd of input encountered,\r\n File=CON, Unit=5, Record="),
              std::string::npos)
        << c.prompt << ": " << end.standardError;
  }
}

}  // namespace
}  // namespace peltori::testing
