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
// full before failing (1.5x takes nothing: the item stays as it was). The
// end of input at a value ends the program through the failure report.
#include <cstdint>

#include "bank/property_catalogue.h"
#include "dialogue/answers.h"
#include "dialogue/correction_loop.h"
#include "dialogue/material_prompts.h"
#include "dialogue/operations.h"
#include "dialogue/property_sheet.h"
#include "dialogue/screens.h"
#include "recio/free_form_reader.h"

namespace peltori {

namespace {

// Asks for the comment until it is confirmed with Y.
MaterialComment EnterComment(Session& session) {
  MaterialComment comment;
  for (;;) {
    Show(session, screens::CommentPrompt);
    ReadTextLine(session, screens::CommentField, comment);
    Show(session, screens::CommentBlock, {TextItem(comment)});
    Show(session, screens::IsThisCorrect);
    if (YesNoAnswer(session) == 'Y') return comment;
  }
}

// Asks for the value of `item` until a read succeeds with a value that is
// not negative; an input that supplies no value leaves the item as it is.
void EnterValue(Session& session, WorkValues& work, int item) {
  for (;;) {
    ShowSheetLine(session, work, item);
    Show(session, screens::ValueQuestion, {TextItem(PropertyCatalogue(item).description)});
    double value = work[item];
    IoStatus status = FreeFormRead(session.units.consoleIn, {Destination(&value)});
    StopAtEndOfInput(session, status);
    const bool stored = StoreTypedValue(work[item], value);
    if (!status.ok()) continue;
    if (!stored) {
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

  WorkValues work;  // all 40 zero
  for (int item = 1; item <= PropertiesInUse; ++item) EnterValue(session, work, item);

  Show(session, screens::Recapitulation);
  ShowPropertySheet(session, work);
  Show(session, screens::AnyCorrections);
  if (YesNoAnswer(session) != 'N') CorrectionLoop(session, work);

  // Values past those in use stay zero, as in every free slot.
  for (int item = 1; item <= PropertiesInUse; ++item) material.values[item] = work[item];
  bank.slot(number) = material;
  bank.count = number;
}

}  // namespace peltori
