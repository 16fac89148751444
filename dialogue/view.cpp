// View: one material's comment, its heading and its sheet of stored values.
//
// The number is read through a three-column integer field, not free-form:
// only columns 1 to 3 of the line count and blanks in them are ignored (an
// empty line reads as 0, 1234 as 123). A line the field does not take (a
// letter, a point, a sign after a digit) brings the prompt back with no
// message and leaves the material number as it was; a number outside the
// bank is stored all the same and gets the range message. The end of input
// at the number ends the program through the failure report. An empty bank
// has no number to give: View says so and asks nothing.
//
// Unlike the sheets of Add and Change, a pause stands between the heading
// and the sheet, and no correction follows.
#include "bank/data_bank.h"
#include "dialogue/answers.h"
#include "dialogue/material_prompts.h"
#include "dialogue/operations.h"
#include "dialogue/property_sheet.h"
#include "dialogue/screens.h"

namespace peltori {

namespace {

// Prompts until the line names a material of the bank.
void ReadViewNumber(Session& session) {
  for (;;) {
    Show(session, screens::ViewNumberPrompt);
    IoStatus status = ReadRecords(session.units.consoleIn, screens::ViewNumberField,
                                  {Destination(&session.materialNumber)});
    StopAtEndOfInput(session, status);
    if (!status.ok()) continue;
    if (MaterialNumberInBank(session)) return;
    Show(session, screens::OutsideDataBank);
  }
}

}  // namespace

void ViewMaterial(Session& session) {
  if (session.bank.count == 0) {
    Show(session, screens::BankEmpty);
    return;
  }
  ReadViewNumber(session);
  const MaterialRecord& material = session.bank.slot(session.materialNumber);
  Show(session, screens::CommentBlock, {TextItem(material.comment)});
  Show(session, screens::CurrentDataHeading, {TextItem(material.name)});
  ContinuePause(session);
  ShowPropertySheet(session, material.values);
}

}  // namespace peltori
