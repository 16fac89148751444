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
    Units units;
    bank = DataBank{};
    notices = LoadNotices{};
    return LoadDataBank(units, BankFileNames{}, bank, notices);
  }
  IoStatus save(const DataBank& from) {
    Units units;
    return SaveDataBank(units, BankFileNames{}, from);
  }

  TempDir dir;
  DataBank bank;
  LoadNotices notices;

 private:
  std::string savedCwd_;
};

// Value j (1 to 40) of record i (1 to 99), i + j / 100, as the save writes
// it in E10.5: the digits of the value in hundredths, filled with zeros to
// five, after the point, and the exponent that puts the point back. Built
// from the digits alone, so that a fault in the program's exponent writer
// shows as a difference from these bytes.
inline std::string ValueField(int i, int j) {
  const std::string digits = std::to_string(i * 100 + j);  // 101 to 9940
  const std::string mantissa = (digits + "0000").substr(0, 5);
  return "." + mantissa + "E+0" + std::to_string(digits.size() - 2);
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
    for (int j = 1; j <= ValuesPerMaterial; ++j) file += ValueField(i, j);
    file += "\r\n";
  }
  return file;
}

}  // namespace peltori::testing
