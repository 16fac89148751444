// The bank that a test of pelbank import starts from (the two materials
// PINE and OAK), the table it imports, and the check that a failed import
// left the bank as it was.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {

// The bank every failed import below must leave as it was.
class PelbankImport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("PELNAM", names);
    dir.write("PELDAT", values);
  }
  RunResult import(const std::string& csv, std::vector<std::string> options = {},
                   const std::vector<std::string>& environment = {}) {
    table.write("in.csv", csv);
    std::vector<std::string> args{"import"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("in.csv");
    args.push_back(dir.path());
    return RunPelbank(args, table.path(), {}, environment);
  }
  void expectUnchanged() {
    EXPECT_EQ(dir.read("PELNAM"), names);
    EXPECT_EQ(dir.read("PELDAT"), values);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));  // no temporaries
  }
  std::string exportCsv() { return RunPelbank({"export", dir.path()}, table.path()).out; }

  const std::string names = Fixture("pelbank/PELNAM.two_materials");
  const std::string values = Fixture("pelbank/PELDAT.two_materials");
  TempDir dir, table;
};

}  // namespace peltori::testing
