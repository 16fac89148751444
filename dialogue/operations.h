// The choices of the menu. The five operations work on the session's bank
// in memory and return to the material list; only Exit writes the files.
#pragma once

#include "dialogue/session.h"

namespace peltori {

void AddMaterial(Session& session);
void ChangeMaterial(Session& session);
void DeleteMaterial(Session& session);
void SortDataBank(Session& session);
void ViewMaterial(Session& session);

// Saves the bank, closes every unit and ends the run with status 0.
[[noreturn]] void ExitProgram(Session& session);

}  // namespace peltori
