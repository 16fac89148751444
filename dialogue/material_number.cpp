#include "dialogue/material_number.h"

#include "dialogue/answers.h"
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

}  // namespace peltori
