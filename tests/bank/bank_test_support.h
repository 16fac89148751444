// Helpers shared by the tests of the bank files: a test that runs in a
// directory of its own (the bank files come from support/bank_fixtures.h).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bank/bank_files.h"
#include "bank/data_bank.h"
#include "support/bank_fixtures.h"
#include "support/temp_dir.h"

namespace peltori::testing {

// Each test runs with a fresh temporary directory as the current directory
// (the bank's file names are the bare PELNAM and PELDAT); the old current
// directory is restored afterwards.
class InBankDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    char* cwd = ::getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    savedCwd_ = cwd;
    std::free(cwd);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0) << dir.path();
  }
  void TearDown() override { EXPECT_EQ(::chdir(savedCwd_.c_str()), 0); }

  // Loads into a fresh bank, as the program does once at start.
  IoStatus load() {
    Unit unit{Unit::BankUnitNumber};
    bank = DataBank{};
    notices = LoadNotices{};
    return LoadDataBank(unit, BankFileNames{}, bank, notices);
  }
  IoStatus save(const DataBank& from) {
    Unit unit{Unit::BankUnitNumber};
    return SaveDataBank(unit, BankFileNames{}, from);
  }

  TempDir dir;
  DataBank bank;
  LoadNotices notices;

 private:
  std::string savedCwd_;
};

}  // namespace peltori::testing
