// Change: a material's name, comment and values, in its own slot.
//
// A number outside the bank brings the prompt back with no message. Then:
//   name     only Y opens the entry; a new name is shown with its number
//            and confirmed (Y takes it, N asks again, anything else shows
//            it again). A name of blanks alone is refused at once: a blank
//            name ends the name file, so the material would be lost at the
//            next start.
//   comment  only N to the question about the stored comment opens the
//            entry. A new comment is shown and confirmed: Y takes it, N asks
//            again, and anything else drops it and puts the bare question
//            about the stored comment once more.
//   values   the heading and the sheet of the values in use, with no pause
//            between, then the correction loop at once; its result goes
//            back into the material. Values past those in use are never
//            touched.
// An empty bank has no number to give: Change says so and asks nothing.
#include <cstdint>

#include "bank/data_bank.h"
#include "dialogue/answers.h"
#include "dialogue/correction_loop.h"
#include "dialogue/material_prompts.h"
#include "dialogue/operations.h"
#include "dialogue/property_sheet.h"
#include "dialogue/screens.h"

namespace peltori {

namespace {

void ChangeName(Session& session, std::int32_t number, MaterialRecord& material) {
  Show(session, screens::ChangeNameQuestion);
  if (YesNoAnswer(session) != 'Y') return;
  material.name = EnterMaterialName(session, screens::ChangedNamePrompt, number);
}

// A new comment typed and confirmed. Returns false when the confirmation
// was neither Y nor N: the entered comment is dropped.
bool EnterComment(Session& session, MaterialRecord& material) {
  MaterialComment entered;
  for (;;) {
    Show(session, screens::CommentPrompt);
    ReadTextLine(session, screens::CommentField, entered);
    Show(session, screens::CommentBlock, {TextItem(entered)});
    Show(session, screens::IsThisCorrect);
    switch (YesNoAnswer(session)) {
      case 'Y': material.comment = entered; return true;
      case 'N': continue;
      default: return false;
    }
  }
}

void ChangeComment(Session& session, MaterialRecord& material) {
  Show(session, screens::CommentBlock, {TextItem(material.comment)});
  for (;;) {
    Show(session, screens::IsThisCorrect);
    if (YesNoAnswer(session) != 'N') return;  // the stored comment stays
    if (EnterComment(session, material)) return;
  }
}

void ChangeValues(Session& session, MaterialRecord& material) {
  Show(session, screens::CurrentDataHeading, {TextItem(material.name)});
  WorkValues work;
  for (int item = 1; item <= PropertiesInUse; ++item) work[item] = material.values[item];
  ShowPropertySheet(session, work);
  CorrectionLoop(session, work);
  for (int item = 1; item <= PropertiesInUse; ++item) material.values[item] = work[item];
}

}  // namespace

void ChangeMaterial(Session& session) {
  DataBank& bank = session.bank;
  if (bank.count == 0) {
    Show(session, screens::BankEmpty);
    return;
  }
  do {
    ReadMaterialNumber(session, screens::ChangeNumberPrompt);
  } while (!MaterialNumberInBank(session));
  const std::int32_t number = session.materialNumber;
  MaterialRecord& material = bank.slot(number);
  Show(session, screens::MaterialEntry, {number, TextItem(material.name)});

  ChangeName(session, number, material);
  ChangeComment(session, material);
  ChangeValues(session, material);
}

}  // namespace peltori
