// The material number prompt shared by Change and Delete: the prompt, then
// one integer read free-form into the session's material number.
//
// Every number read is stored, in range or not, and so is a number read in
// full before the read then failed (3x leaves 3). An input that supplies no
// number (a comma alone, a slash) leaves the material number as it was: the
// number last read at a material prompt, or the number of the material last
// added, 0 at start.
#pragma once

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

}  // namespace peltori
