// The bank stays where the run found it: the directories of the real files
// are held from start, so a directory renamed and replaced during a run, or
// a link pointed elsewhere, never makes the save land anywhere else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/holding_run.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

using namespace screens;

const char* const DeleteFirstInput = "\n\nD\n1\nY\n\nE\n";  // deletes material 1 and exits

void PutBank(const std::string& dir, const std::vector<std::string>& names) {
  std::filesystem::create_directory(dir);
  FILE* out = std::fopen((dir + "/PELNAM").c_str(), "wb");
  const std::string nameFile = NameFile(names);
  std::fwrite(nameFile.data(), 1, nameFile.size(), out);
  std::fclose(out);
  out = std::fopen((dir + "/PELDAT").c_str(), "wb");
  const std::string valueFile = ValueFile(static_cast<int>(names.size()));
  std::fwrite(valueFile.data(), 1, valueFile.size(), out);
  std::fclose(out);
}

TEST(BankPlace, ADirectoryRenamedAndReplacedDuringARunKeepsTheSaveInTheOneLoaded) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "the bank given as DIR" : "the bank in the current directory");
    TempDir parent;
    const std::string bank = parent.pathOf("X");
    PutBank(bank, {"ALPHA", "BETA"});
    HoldingRun::Options options;
    if (named) options.arguments = {"X"};
    HoldingRun run(named ? parent.path() : bank, options);
    ASSERT_TRUE(run.started());

    std::filesystem::rename(bank, parent.pathOf("X.old"));
    PutBank(bank, {"OTHER"});
    RunEnd end = run.finish(DeleteFirstInput);
    EXPECT_EQ(end.exitStatus, 0) << run.errors();
    EXPECT_EQ(run.errors(), "");
    EXPECT_EQ(FileBytes(parent.pathOf("X.old/PELNAM")), NameFile({"BETA"}));
    EXPECT_EQ(FileBytes(parent.pathOf("X.old/PELDAT")), ValueFile(2).substr(402));
    EXPECT_EQ(FileBytes(bank + "/PELNAM"), NameFile({"OTHER"}));
    EXPECT_EQ(FileBytes(bank + "/PELDAT"), ValueFile(1));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(bank))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"PELDAT", "PELNAM"}));  // not even a lock
  }
}

TEST(BankPlace, ALinkPointedElsewhereDuringARunKeepsTheSaveInTheFileItLed) {
  TempDir stores;
  const std::string first = stores.pathOf("first"), second = stores.pathOf("second");
  PutBank(first, {"ALPHA", "BETA"});
  PutBank(second, {"OTHER"});
  TempDir links;
  for (const char* file : {"PELNAM", "PELDAT"})
    std::filesystem::create_symlink(first + "/" + file, links.pathOf(file));
  HoldingRun run(links.path());
  ASSERT_TRUE(run.started());

  for (const char* file : {"PELNAM", "PELDAT"}) {
    std::filesystem::remove(links.pathOf(file));
    std::filesystem::create_symlink(second + "/" + file, links.pathOf(file));
  }
  RunEnd end = run.finish(DeleteFirstInput);
  EXPECT_EQ(end.exitStatus, 0) << run.errors();
  EXPECT_EQ(FileBytes(first + "/PELNAM"), NameFile({"BETA"}));
  EXPECT_EQ(FileBytes(first + "/PELDAT"), ValueFile(2).substr(402));
  EXPECT_EQ(FileBytes(second + "/PELNAM"), NameFile({"OTHER"}));
  EXPECT_EQ(FileBytes(second + "/PELDAT"), ValueFile(1));
  EXPECT_TRUE(std::filesystem::is_symlink(links.pathOf("PELNAM")));
}

}  // namespace
}  // namespace peltori::testing
