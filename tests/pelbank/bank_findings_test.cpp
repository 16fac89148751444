// The load's findings as a command that uses the bank takes them: a missing
// PELNAM is an empty bank and no finding, whatever else the load found; a
// PELNAM that no start could create stays an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pelbank/command_support.h"

namespace peltori::pelbank {
namespace {

std::vector<std::string> Lines(const std::vector<Finding>& findings) {
  std::vector<std::string> lines;
  for (const Finding& f : findings) lines.push_back(FormatFinding(f));
  return lines;
}

TEST(PelbankBankFindings, DropOnlyTheMissingPelnam) {
  struct Case {
    const char* title;
    bool linkIntoMissingDirectory;
    std::vector<std::string> expected;
  };
  const std::string belongsToNone =
      "dir/PELDAT:1:1: warning: record 1 belongs to no material (PELNAM has 0) and is not loaded\n";
  const Case cases[] = {
      {"missing", false, {belongsToNone}},
      {"a link into a missing directory",
       true,
       {"dir/PELNAM:1:1: error: PELNAM is a link into a missing directory: peltori cannot create "
        "it\n",
        belongsToNone}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    LoadedBank loaded;
    loaded.detail.nameFileMissing = true;
    loaded.detail.nameLinkIntoMissingDirectory = c.linkIntoMissingDirectory;
    loaded.detail.unreadValueRecords = 1;
    ASSERT_EQ(LoadFindings(loaded, "dir/").size(), 2u);
    EXPECT_EQ(Lines(BankFindings(loaded, "dir/")), c.expected);
  }
}

}  // namespace
}  // namespace peltori::pelbank
