// A bank in memory put into a test's directory with the bank's own save,
// as peltori's Exit writes it: the files every reader of a bank meets.
#pragma once

#include <gtest/gtest.h>

#include "bank/bank_files.h"
#include "bank/data_bank.h"
#include "support/temp_dir.h"

namespace peltori::testing {

inline void SaveInto(const TempDir& dir, const DataBank& bank) {
  BankFileNames names;
  names.directory = dir.path();
  Unit unit{Unit::BankUnitNumber};
  IoStatus s = SaveDataBank(unit, names, bank);
  ASSERT_TRUE(s.ok()) << s.code();
}

}  // namespace peltori::testing
