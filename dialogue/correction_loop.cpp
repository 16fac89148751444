// The pairs are read free-form: item number (an integer, a real cut toward
// zero) and new value. The value goes into a scratch that starts as the
// chosen item's present value, and reaches the work values only when the
// item lies from 1 to PropertiesInUse and the value is not negative, so a
// negative value never enters the bank. A read that fails keeps what it
// read in full before failing (5,1.5x keeps the item number 5 and no
// value) and writes no message of its own.
//
// An input without an item number (a line that begins with a comma) stands
// for the item number last supplied since the sheet was shown, or for
// PropertiesInUse + 1, which is out of range, when there is none.
//
// The end of input at a pair ends the program through the failure report:
// every later read would meet it again.
#include "dialogue/correction_loop.h"

#include <cstdint>

#include "dialogue/answers.h"
#include "dialogue/property_sheet.h"
#include "dialogue/screens.h"
#include "recio/free_form_reader.h"

namespace peltori {

namespace {

constexpr std::int32_t NoItemSupplied = PropertiesInUse + 1;

bool InUse(std::int32_t item) { return item >= 1 && item <= PropertiesInUse; }

enum class PairOutcome { Stored, ReadFailed, Negative, OutOfRange, EndOfChanges };

// Reads one pair into the work values. `lastItem` is the item number that
// stands in for a missing one, and becomes the number this input leaves.
PairOutcome ReadPair(Session& session, WorkValues& work, std::int32_t& lastItem) {
  std::int32_t item = lastItem;
  double value = 0;
  bool valueTaken = false;  // the reader asked for the value's place
  IoStatus status = FreeFormRead(session.units.consoleIn, 2, [&](size_t index) -> Destination {
    if (index == 0) return Destination(&item);
    valueTaken = InUse(item);
    if (valueTaken) value = work[item];
    return Destination(&value);
  });
  lastItem = item;
  StopAtEndOfInput(session, status);

  const bool refused = valueTaken && !StoreTypedValue(work[item], value);
  if (!status.ok()) return PairOutcome::ReadFailed;
  if (item < 1) return PairOutcome::EndOfChanges;
  if (item > PropertiesInUse) return PairOutcome::OutOfRange;
  if (refused) return PairOutcome::Negative;
  return PairOutcome::Stored;
}

// Prompts and reads pairs until an item number below 1.
void ReadCorrections(Session& session, WorkValues& work) {
  std::int32_t lastItem = NoItemSupplied;  // the sheet has just been shown
  for (;;) {
    Show(session, screens::CorrectionPrompt);
    PairOutcome outcome;
    while ((outcome = ReadPair(session, work, lastItem)) == PairOutcome::Stored) {
    }
    switch (outcome) {
      case PairOutcome::EndOfChanges: return;
      case PairOutcome::OutOfRange: Show(session, screens::OutsidePermittedRange); break;
      case PairOutcome::Negative: Show(session, screens::NegativeRefused); break;
      default: break;  // a failed read: the prompt again
    }
  }
}

}  // namespace

bool StoreTypedValue(double& into, double typed) {
  if (typed < 0) return false;
  into = typed;
  return true;
}

void CorrectionLoop(Session& session, WorkValues& work) {
  do {
    ReadCorrections(session, work);
    ShowPropertySheet(session, work);
    Show(session, screens::MoreValuesQuestion);
  } while (YesNoAnswer(session) == 'Y');
}

}  // namespace peltori
