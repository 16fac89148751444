// PropertySheet: one line per property in use, with the pause after the
// twentieth line (and after the fortieth, were all 40 in use).
//
// A line is the item number (I3), two blanks, the key (A6), five blanks, the
// value (E10.5: a negative value shows as ten asterisks), three blanks and
// the description (A37).
#pragma once

#include "bank/data_bank.h"
#include "dialogue/session.h"

namespace peltori {

void ShowSheetLine(Session& session, const PropertyValues& values, int item);
void ShowPropertySheet(Session& session, const PropertyValues& values);

}  // namespace peltori
