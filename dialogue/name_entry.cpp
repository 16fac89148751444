#include "dialogue/name_entry.h"

#include "dialogue/answers.h"
#include "dialogue/screens.h"

namespace peltori {

MaterialName EnterMaterialName(Session& session, const RecordFormat& prompt, std::int32_t number) {
  MaterialName name;
  for (;;) {
    Show(session, prompt);
    ReadTextLine(session, screens::NameField, name.span());
    if (name.blank()) {
      Show(session, screens::BlankNameRefused);
      continue;
    }
    char answer;
    do {
      Show(session, screens::NameConfirmation, {number, name.view()});
      answer = YesNoAnswer(session);
    } while (answer != 'Y' && answer != 'N');
    if (answer == 'Y') return name;
  }
}

}  // namespace peltori
