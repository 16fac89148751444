// A name or comment that holds a control byte (from a bank written
// elsewhere, or typed) shows each such byte as '?' on every screen that
// shows it: the list, View, Change, Delete and Add's echo. The files keep
// the bytes as they are. A TAB is no control byte and shows as itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/add_dialogue.h"
#include "e2e/operations_support.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::ops {
namespace {

TEST(ControlBytesOnScreen, EachShowsAsAQuestionMarkAndTheFilesKeepThem) {
  for (char byte : {'\0', '\x1B', '\x07', '\x7F', '\t'}) {
    SCOPED_TRACE(static_cast<int>(byte));
    const std::string b(1, byte);
    const std::string s = byte == '\t' ? b : "?";  // as the screen shows it
    TempDir dir;
    const std::vector<Material> bank = {{"A" + b + "B", "C" + b + "D", 1}, {"OAK", "", 2}};
    WriteBank(dir, bank);
    add::AddScript add;
    add.name = "X" + b + "Y\nY\n";
    add.comment = "Z" + b + "\nY\n";
    const std::vector<std::string> lines = {
        "",  "",                                     // the start's pause, the list's
        "V", "1", "",  "",  "",                      // View, its two pauses, the list's
        "C", "1", "N", "Y", "", "0,0", "", "N", "",  // Change, keeping everything
        "D", "1", "N", "",                           // Delete, not confirmed
    };
    RunResult r = RunPeltori(dir.path(), Typed(lines) + add.lines() + "\nE\n");
    ASSERT_EQ(r.exitStatus, 0) << r.err;

    std::vector<std::string> lists = ListedEntries(r.out);
    ASSERT_EQ(lists.size(), 5u);
    EXPECT_EQ(lists[0], ListEntries({"A" + s + "B", "OAK"}));
    EXPECT_EQ(lists[4], ListEntries({"A" + s + "B", "OAK", "X" + s + "Y"}));
    std::vector<std::string> parts = AfterEachMenu(r.out);
    ASSERT_EQ(parts.size(), 5u);
    const std::string entry = Shown(Entry(1, "A" + s + "B"));
    const struct {
      const char* operation;
      std::string shown;
    } screens[] = {
        {"View", CommentBlockShown("C" + s + "D") + HeadingShown("A" + s + "B")},
        {"Change", entry},
        {"Change", CommentBlockShown("C" + s + "D")},
        {"Change", HeadingShown("A" + s + "B")},
        {"Delete", entry},
        {"Add", Shown(std::string(5, ' ') + Entry(3, "X" + s + "Y"))},
        {"Add", CommentBlockShown("Z" + s)},
    };
    const std::vector<std::string> operations = {"View", "Change", "Delete", "Add"};
    for (const auto& screen : screens) {
      SCOPED_TRACE(screen.operation);
      size_t part =
          std::find(operations.begin(), operations.end(), screen.operation) - operations.begin();
      EXPECT_NE(parts[part].find(screen.shown), std::string::npos) << parts[part];
    }
    if (byte != '\t') {
      EXPECT_EQ(r.out.find(byte), std::string::npos);
    }

    const std::string added = NameRecord("X" + b + "Y", "Z" + b);
    EXPECT_EQ(dir.read("PELNAM"), BankNameFile(bank).substr(0, 2 * 100) + added + Terminator);
  }
}

}  // namespace
}  // namespace peltori::testing::ops
