// Add: a new material after the last one. Name and comment, each confirmed;
// one value for each property in use; the recapitulation sheet and, unless
// the answer is N, the correction loop; then the material takes its slot.
//
// The material is built aside and enters the bank whole at the end, so the
// bank never holds half a material. Once begun, Add has no way back: every
// question comes again until it gets an answer that leads on. With the bank
// full it only says so.
//
// A name of blanks alone is refused at once: a blank name ends the name
// file, so the material would be lost at the next start. A negative value
// is refused too: the value file cannot hold one. A value read that fails
// asks for the same item again; the line then shows what the read took in
// full before failing (1.5x leaves 1.5). The end of input at a value ends
// the program through the failure report.
#include <cstdint>

#include "bank/property_catalogue.h"
#include "dialogue/answers.h"
#include "dialogue/correction_loop.h"
#include "dialogue/name_entry.h"
#include "dialogue/operations.h"
#include "dialogue/property_sheet.h"
#include "dialogue/screens.h"
#include "recio/failure_report.h"
#include "recio/free_form_reader.h"

namespace peltori {

namespace {

// Asks for the comment until it is confirmed with Y.
MaterialComment EnterComment(Session& session) {
  MaterialComment comment;
  for (;;) {
    Show(session, screens::CommentPrompt);
    ReadTextLine(session, screens::CommentField, comment.span());
    Show(session, screens::CommentBlock, {comment.view()});
    Show(session, screens::IsThisCorrect);
    if (YesNoAnswer(session) == 'Y') return comment;
  }
}

// Asks for the value of `item` until a read succeeds with a value that is
// not negative; an input that supplies no value leaves the item as it is.
void EnterValue(Session& session, int item) {
  WorkValues& work = session.work;
  for (;;) {
    ShowSheetLine(session, work, item);
    Show(session, screens::ValueQuestion, {PropertyCatalogue(item).description.view()});
    double value = work[item];
    IoStatus status = FreeFormRead(session.units.consoleIn, {Destination(&value)});
    if (status.endOfInput()) FailureReport(session.units, status);
    if (value >= 0) work[item] = value == 0 ? 0.0 : value;  // -0 is kept as 0
    if (!status.ok()) continue;
    if (value < 0) {
      Show(session, screens::NegativeRefused);
      continue;
    }
    ShowSheetLine(session, work, item);
    return;
  }
}

}  // namespace

void AddMaterial(Session& session) {
  DataBank& bank = session.bank;
  if (bank.full()) {
    Show(session, screens::BankFull);
    return;
  }
  const std::int32_t number = bank.count + 1;
  session.materialNumber = number;

  MaterialRecord material;
  material.name = EnterMaterialName(session, screens::NewNamePrompt, number);
  material.comment = EnterComment(session);

  session.work = WorkValues{};
  for (int item = 1; item <= PropertiesInUse; ++item) EnterValue(session, item);

  Show(session, screens::Recapitulation);
  ShowPropertySheet(session, session.work);
  Show(session, screens::AnyCorrections);
  if (YesNoAnswer(session) != 'N') CorrectionLoop(session);

  // Values past those in use stay zero, as in every free slot.
  for (int item = 1; item <= PropertiesInUse; ++item) material.values[item] = session.work[item];
  bank.slot(number) = material;
  bank.count = number;
}

}  // namespace peltori
