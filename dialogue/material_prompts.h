// The prompts the operations share: a material's number (Change, Delete)
// and a material's name (Add, Change).
//
// The number: the prompt, then one integer read free-form into the
// session's material number. Every number read is stored, in range or not,
// and so is a number read in full before the read then failed (3x leaves
// 3). An input that supplies no number (a comma alone, a slash) leaves the
// material number as it was: the number last read at a material prompt, or
// the number of the material last added, 0 at start.
//
// The name: the prompt, one line into the 23-character name, then the name
// shown with the material's number and confirmed. Y takes it, N asks for it
// again, any other answer shows the same name and asks again. A name of
// blanks alone is refused at once: a blank name ends the name file, so the
// material and every one after it would be lost at the next start.
#pragma once

#include <cstdint>

#include "bank/data_bank.h"
#include "dialogue/session.h"
#include "recio/record_format.h"

namespace peltori {

// Writes `prompt` and reads one number, again and again until a read
// succeeds; whether the number is in the bank is the caller's test. A
// number too large for the material number is a failed read like any other.
// The end of input, which every later read would meet again, ends the
// program through the failure report.
void ReadMaterialNumber(Session& session, const RecordFormat& prompt);

// Whether the material number names a material of the bank (1 to count).
bool MaterialNumberInBank(const Session& session);

MaterialName EnterMaterialName(Session& session, const RecordFormat& prompt, std::int32_t number);

}  // namespace peltori
