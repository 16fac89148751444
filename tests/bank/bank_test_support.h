// Helpers shared by the tests of the bank files: a test that runs in a
// directory of its own, and bank files built from the record layouts.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bank/bank_files.h"
#include "bank/data_bank.h"
#include "recio/fields.h"
#include "support/bank_records.h"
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

// One value field as the save writes a value that is not negative.
inline std::string ValueField(double value) {
  std::string field;
  WriteExponentField(field, 10, 5, value);
  return field;
}

// A name file of `count` materials named "MATERIAL <i>" and its terminator.
inline std::string NameFileOf(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i)
    file += NameRecord("MATERIAL " + std::to_string(i), "comment " + std::to_string(i));
  return file + Terminator;
}

// A value file of `count` records; value j of record i is i + j / 100.
inline std::string ValueFileOf(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i) {
    for (int j = 1; j <= ValuesPerMaterial; ++j) file += ValueField(i + j / 100.0);
    file += "\r\n";
  }
  return file;
}

}  // namespace peltori::testing
