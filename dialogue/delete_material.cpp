// Delete: a material out of the bank; the materials after it move up one
// number, each with its comment and all 40 values, and the freed last slot
// is cleared. Only a confirmation whose first character is Y deletes (YES
// does, yes does not); any other answer leaves the bank as it was.
//
// A number outside the bank gets the range message and the prompt again. An
// empty bank has no number to give: Delete says so and asks nothing.
#include <cstdint>

#include "bank/data_bank.h"
#include "dialogue/answers.h"
#include "dialogue/material_prompts.h"
#include "dialogue/operations.h"
#include "dialogue/screens.h"

namespace peltori {

namespace {

void RemoveMaterial(DataBank& bank, int number) {
  for (int later = number + 1; later <= bank.count; ++later)
    bank.slot(later - 1) = bank.slot(later);
  bank.slot(bank.count).clear();
  --bank.count;
}

}  // namespace

void DeleteMaterial(Session& session) {
  DataBank& bank = session.bank;
  if (bank.count == 0) {
    Show(session, screens::BankEmpty);
    return;
  }
  for (;;) {
    ReadMaterialNumber(session, screens::DeleteNumberPrompt);
    if (MaterialNumberInBank(session)) break;
    Show(session, screens::OutsidePermittedRange);
  }
  const std::int32_t number = session.materialNumber;
  Show(session, screens::DeleteConfirmation, {number, TextItem(bank.slot(number).name)});
  if (YesNoAnswer(session) == 'Y') RemoveMaterial(bank, number);
}

}  // namespace peltori
