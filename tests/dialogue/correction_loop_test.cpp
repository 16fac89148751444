// The correction loop on the values it is given: which items a dialogue
// changes, and that nothing past the items in use is ever touched.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dialogue/correction_loop.h"
#include "dialogue/in_process.h"

namespace peltori::testing {
namespace {

// Every value starts as 100 + its item number, so a value past the items in
// use that changed would show.
WorkValues StartingValues() {
  WorkValues work;
  for (int item = 1; item <= ValuesPerMaterial; ++item) work[item] = 100 + item;
  return work;
}

struct LoopCase {
  const char* what;
  std::vector<std::string> pairs;  // the lines typed before the sheet comes again
  std::map<int, double> changed;   // items that end with a new value
};

TEST(CorrectionLoop, ChangesOnlyTheItemsOfValidPairsInUse) {
  const std::vector<LoopCase> cases = {
      {"two pairs, then 0,0", {"3,1.5", "5,2.0", "0,0"}, {{3, 1.5}, {5, 2.0}}},
      {"0,0 at once", {"0,0"}, {}},
      {"a negative item number ends like 0,0", {"-4,2.5"}, {}},
      {"an item number below 1 after cutting", {"0.7,5"}, {}},
      {"a real item number is cut", {"2.9,1.5", "0,0"}, {{2, 1.5}}},
      {"items past those in use", {"21,1.0", "40,1.0", "41,1.0", "0,0"}, {}},
      {"a negative value is refused", {"3,-2", "0,0"}, {}},
      {"a pair split over two lines", {"3", "1.5", "0,0"}, {{3, 1.5}}},
      {"the rest of a line after a pair", {"3,1.5,5,2.0", "0,0"}, {{3, 1.5}}},
      {"the same item twice", {"3,1.5", "3,2.5", "0,0"}, {{3, 2.5}}},
      {"a missing value keeps the item", {"3/", "0,0"}, {}},
      {"a missing item number stands for the last one", {"3,1.5", ",2.5", "0,0"}, {{3, 2.5}}},
      {"a missing item number right after the sheet", {",2.5", "0,0"}, {}},
      {"a value that is no number", {"3,abc", "0,0"}, {}},
  };
  for (const LoopCase& c : cases) {
    std::vector<std::string_view> lines(c.pairs.begin(), c.pairs.end());
    std::string typed;
    for (std::string_view line : lines) typed += TypedLines({line});
    typed += TypedLines({"", "N"});  // the sheet's pause, then no more values
    InProcessDialogue dialogue(typed);
    WorkValues work = StartingValues();

    CorrectionLoop(dialogue.session, work);

    WorkValues expected = StartingValues();
    for (auto [item, value] : c.changed) expected[item] = value;
    EXPECT_EQ(work, expected) << c.what;
  }
}

TEST(CorrectionLoop, ATypedMinusZeroIsStoredAsZero) {
  InProcessDialogue dialogue(TypedLines({"3,-0", "0,0", "", "N"}));
  WorkValues work = StartingValues();
  CorrectionLoop(dialogue.session, work);
  EXPECT_EQ(work[3], 0.0);
  EXPECT_FALSE(std::signbit(work[3]));
}

TEST(CorrectionLoop, YToTheMoreValuesQuestionReadsMorePairs) {
  InProcessDialogue dialogue(TypedLines({"3,1.5", "0,0", "", "Y", "4,2.5", "0,0", "", "y"}));
  WorkValues work = StartingValues();
  CorrectionLoop(dialogue.session, work);
  EXPECT_EQ(work[3], 1.5);
  EXPECT_EQ(work[4], 2.5);
  EXPECT_EQ(dialogue.session.answer, 'y');  // the last answer ended the loop
}

}  // namespace
}  // namespace peltori::testing
