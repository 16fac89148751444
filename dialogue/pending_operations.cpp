// Operations not built yet: each goes back to the material list.
#include "dialogue/operations.h"

namespace peltori {

void AddMaterial(Session&) {}
void ChangeMaterial(Session&) {}
void DeleteMaterial(Session&) {}
void SortDataBank(Session&) {}
void ViewMaterial(Session&) {}

}  // namespace peltori
