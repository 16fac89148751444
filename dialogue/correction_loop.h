// CorrectionLoop: pairs of item number and new value typed into `work`,
// until an item number below 1; then the sheet again and the question
// whether more values are to be changed ("Y" goes on). Only items 1 to
// PropertiesInUse of `work` are ever changed.
//
// A property value typed at Add or in the correction loop enters the values
// only when it is not negative: the value file cannot hold a negative value.
// (A typed -0 is no exception: the reader gives it as plain zero.)
#pragma once

#include "bank/data_bank.h"
#include "dialogue/session.h"

namespace peltori {

void CorrectionLoop(Session& session, WorkValues& work);

// Stores `typed` into `into` and returns true; for a negative value returns
// false and leaves `into` as it was.
bool StoreTypedValue(double& into, double typed);

}  // namespace peltori
