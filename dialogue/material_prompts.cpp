#include "dialogue/material_prompts.h"

#include "dialogue/answers.h"
#include "dialogue/screens.h"
#include "recio/free_form_reader.h"

namespace peltori {

void ReadMaterialNumber(Session& session, const RecordFormat& prompt) {
  for (;;) {
    Show(session, prompt);
    IoStatus status = FreeFormRead(session.units.consoleIn, {Destination(&session.materialNumber)});
    if (status.ok()) return;
    // Any other failed read, a number too large for the material number
    // included, brings the prompt back.
    StopAtEndOfInput(session, status);
  }
}

bool MaterialNumberInBank(const Session& session) {
  return session.materialNumber >= 1 && session.materialNumber <= session.bank.count;
}

MaterialName EnterMaterialName(Session& session, const RecordFormat& prompt, std::int32_t number) {
  MaterialName name;
  for (;;) {
    Show(session, prompt);
    ReadTextLine(session, screens::NameField, name);
    if (name.blank()) {
      Show(session, screens::BlankNameRefused);
      continue;
    }
    char answer;
    do {
      Show(session, screens::NameConfirmation, {number, TextItem(name)});
      answer = YesNoAnswer(session);
    } while (answer != 'Y' && answer != 'N');
    if (answer == 'Y') return name;
  }
}

}  // namespace peltori
