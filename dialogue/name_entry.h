// The entry of a material's name, shared by Add and Change: the prompt, one
// line into the 23-character name, then the name shown with the material's
// number and confirmed. Y takes it, N asks for it again, any other answer
// shows the same name and asks again. A name of blanks alone is refused at
// once: a blank name ends the name file, so the material and every one
// after it would be lost at the next start.
#pragma once

#include <cstdint>

#include "bank/data_bank.h"
#include "dialogue/session.h"
#include "recio/record_format.h"

namespace peltori {

MaterialName EnterMaterialName(Session& session, const RecordFormat& prompt, std::int32_t number);

}  // namespace peltori
