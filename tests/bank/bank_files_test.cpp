// Loading and saving the data bank: PELNAM and PELDAT on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include "bank_test_support.h"
#include "recio/failure_report.h"

namespace peltori::testing {
namespace {

using namespace std::string_literals;
using BankLoad = InBankDirectory;
using BankSave = InBankDirectory;

// A name file from the fixtures, with a value file of as many records as it
// should load; record i of the value file starts with the value i.
struct NameFileCase {
  const char* fixture;
  std::vector<Material> loaded;
  LoadNotices notices;
};

TEST_F(BankLoad, NameFileRecordsAndTheirEnds) {
  const NameFileCase cases[] = {
      {"bank/PELNAM.short_and_long_lines",
       {{"SHORT", ""},
        {"LONGLINE", std::string(75, 'C')},
        {" LEADING BLANK", "lower case comment"}},
       {}},
      {"bank/PELNAM.blank_record_in_middle",
       {{"ALPHA", "first"}, {"BETA", "second"}},
       {.pastCapacity = false, .afterBlankName = true}},
      {"bank/PELNAM.no_terminator", {{"ALPHA", "first"}, {"BETA", "second"}}, {}},
      {"bank/PELNAM.lf_line_ends", {{"ALPHA", "first"}, {"BETA", "second"}}, {}},
      {"bank/PELNAM.cr_line_ends", {{"ALPHA", "first"}, {"BETA", "second"}}, {}},
      {"bank/PELNAM.last_line_without_line_end", {{"ALPHA", "first"}, {"BETA", "second"}}, {}},
      {"bank/PELNAM.ctrl_z", {{"ALPHA", "first"}, {"BETA", ""}}, {.afterEndMark = true}},
      {"bank/PELNAM.terminator_only", {}, {}},
      {"bank/PELNAM.empty_first_line", {}, {.pastCapacity = false, .afterBlankName = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    const int count = static_cast<int>(c.loaded.size());
    dir.write("PELNAM", Fixture(c.fixture));
    if (count > 0)
      dir.write("PELDAT", ValueFileOf(count));
    else
      ::unlink("PELDAT");

    ASSERT_TRUE(load().ok());
    ASSERT_EQ(bank.count, count);
    for (int i = 1; i <= count; ++i) {
      EXPECT_EQ(bank.slot(i).name.view(), Padded(c.loaded[i - 1].name, NameWidth)) << i;
      EXPECT_EQ(bank.slot(i).comment.view(), Padded(c.loaded[i - 1].comment, CommentWidth)) << i;
      EXPECT_DOUBLE_EQ(bank.slot(i).values[1], i + 0.01) << "record " << i << " of PELDAT";
    }
    EXPECT_EQ(notices.pastCapacity, c.notices.pastCapacity);
    EXPECT_EQ(notices.afterBlankName, c.notices.afterBlankName);
    EXPECT_EQ(notices.afterEndMark, c.notices.afterEndMark);
    // A name file without material is the whole bank: the value file is
    // neither read nor created.
    if (count == 0) {
      EXPECT_FALSE(dir.exists("PELDAT"));
    }
  }
}

TEST_F(BankLoad, AtMostFiftyMaterialsAndWhatIsLeftUnread) {
  struct CapacityCase {
    const char* what;
    std::string names;
    LoadNotices notices;
  };
  const std::string fifty = NameFileOf(50).substr(0, 50 * 100);
  const CapacityCase cases[] = {
      {"50 and the terminator", fifty + Terminator, {}},
      {"60 records", NameFileOf(60), {.pastCapacity = true, .afterBlankName = false}},
      {"50, a blank name, one more",
       fifty + Terminator + NameRecord("FIFTY-ONE", ""),
       {.pastCapacity = false, .afterBlankName = true}},
      {"50, blank names only after them", fifty + Terminator + Terminator, {}},
      {"51, a blank name, one more",
       NameFileOf(51).substr(0, 51 * 100) + Terminator + NameRecord("LATE", ""),
       {.pastCapacity = true, .afterBlankName = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("PELNAM", c.names);
    dir.write("PELDAT", ValueFileOf(60));
    ASSERT_TRUE(load().ok());
    ASSERT_EQ(bank.count, BankCapacity);
    EXPECT_EQ(bank.slot(50).name.view(), Padded("MATERIAL 50", NameWidth));
    EXPECT_DOUBLE_EQ(bank.slot(50).values[40], 50.4);
    EXPECT_EQ(notices.pastCapacity, c.notices.pastCapacity);
    EXPECT_EQ(notices.afterBlankName, c.notices.afterBlankName);
  }
}

// A Ctrl-Z ends the name file where it stands; the notice tells of what a
// save would drop behind it, and a mark that only closes the file is none.
TEST_F(BankLoad, WhatACtrlZHides) {
  struct MarkCase {
    const char* what;
    std::string names;
    int count;
    bool afterEndMark;
  };
  const std::string two = NameRecord("ALPHA", "") + NameRecord("BETA", "");
  const std::string end = two + Terminator;
  const MarkCase cases[] = {
      {"a mark after the terminator, as DOS editors end a file", end + "\x1a", 2, false},
      {"only filler after the mark", end + "\x1a  \r\n\x1a\n\0\0 \r"s, 2, false},
      {"a mark with no terminator and nothing after it", two + "\x1a", 2, false},
      {"materials after a mark between records", two + "\x1a" + NameRecord("GAMMA", ""), 2, true},
      {"a mark inside a record", NameRecord("ALPHA", "") + "BE\x1aTA\r\n", 2, true},
      {"anything but filler after the terminator's mark", end + "\x1a\r\n x\r\n", 2, true},
      {"a mark after 50 materials",
       NameFileOf(50).substr(0, 50 * 100) + "\x1a" + NameRecord("LATE", ""), 50, true},
      {"a mark after a blank name", end + NameRecord("LATE", "") + "\x1a" + NameRecord("X", ""), 2,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("PELNAM", c.names);
    dir.write("PELDAT", ValueFileOf(50));
    ASSERT_TRUE(load().ok());
    EXPECT_EQ(bank.count, c.count);
    EXPECT_EQ(notices.afterEndMark, c.afterEndMark);
  }
}

TEST_F(BankLoad, MissingNameFileIsCreatedEmptyAndValueFileUntouched) {
  ASSERT_TRUE(load().ok());
  EXPECT_EQ(bank.count, 0);
  ASSERT_TRUE(dir.exists("PELNAM"));
  EXPECT_EQ(dir.read("PELNAM"), "");
  EXPECT_FALSE(dir.exists("PELDAT"));
}

TEST_F(BankLoad, ValueFileFailuresNameTheFileAndTheRecord) {
  struct FailureCase {
    const char* fixture;
    std::string names;
    IoFailure kind;
    long record;
    long position;
  };
  const FailureCase cases[] = {
      {"bank/PELDAT.three_records", Fixture("bank/PELNAM.five_materials"), IoFailure::EndOfInput, 4,
       0},
      {"bank/PELDAT.asterisks_in_record_2", NameFileOf(2), IoFailure::InvalidCharacter, 2, 30},
      {"bank/PELDAT.beyond_double_range", NameFileOf(1), IoFailure::ArithmeticOverflow, 1, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    dir.write("PELNAM", c.names);
    dir.write("PELDAT", Fixture(c.fixture));
    IoStatus s = load();
    EXPECT_EQ(s.kind, c.kind);
    if (UnitLineOf(c.kind) == UnitLine::None) continue;  // the report shows no unit
    EXPECT_EQ(s.file, "PELDAT");
    EXPECT_EQ(s.unit, 8);
    EXPECT_EQ(s.record, c.record);
    EXPECT_EQ(s.position, c.position);
  }
  // A value file that the load has just created empty ends at once.
  ::unlink("PELDAT");
  dir.write("PELNAM", NameFileOf(1));
  IoStatus s = load();
  EXPECT_EQ(s.kind, IoFailure::EndOfInput);
  EXPECT_EQ(s.file, "PELDAT");
  EXPECT_EQ(s.record, 1);
  EXPECT_TRUE(dir.exists("PELDAT"));
}

TEST_F(BankLoad, ShortValueLinesLoadZerosAndLastLineNeedsNoLineEnd) {
  dir.write("PELNAM", NameFileOf(2));
  dir.write("PELDAT", Fixture("bank/PELDAT.short_lines"));
  ASSERT_TRUE(load().ok());
  EXPECT_EQ(bank.slot(1).values[1], 1.0);
  EXPECT_EQ(bank.slot(1).values[2], 0.0);  // a blank field
  EXPECT_EQ(bank.slot(1).values[3], 3.0);
  for (int j = 4; j <= 40; ++j) EXPECT_EQ(bank.slot(1).values[j], 0.0) << j;
  for (int j = 1; j <= 40; ++j) EXPECT_EQ(bank.slot(2).values[j], 0.0) << j;

  dir.write("PELDAT", Fixture("bank/PELDAT.last_line_without_line_end"));
  ASSERT_TRUE(load().ok());
  EXPECT_EQ(bank.slot(2).values[3], 2.0);
  EXPECT_EQ(bank.slot(2).values[4], 0.0);
}

TEST_F(BankLoad, ValuesAtTheEdgeOfTheRangeOfADoubleLoadAndSurviveASave) {
  dir.write("PELNAM", NameFileOf(1));
  dir.write("PELDAT", Fixture("bank/PELDAT.edge_of_double_range"));
  ASSERT_TRUE(load().ok());
  EXPECT_EQ(bank.slot(1).values[1], 1.7976e308);
  EXPECT_EQ(bank.slot(1).values[2], 1.79769e308);
  EXPECT_EQ(bank.slot(1).values[3], 2.2251e-308);
  // Every value a load accepts is saved so that the next load accepts it.
  ASSERT_TRUE(save(bank).ok());
  IoStatus again = load();
  ASSERT_TRUE(again.ok()) << FailureReportText(again) << dir.read("PELDAT");
  EXPECT_EQ(bank.slot(1).values[1], 1.7976e308);
  EXPECT_EQ(bank.slot(1).values[2], 1.7976e308);  // not rounded up past the largest double
  EXPECT_EQ(bank.slot(1).values[3], 2.2251e-308);
}

TEST_F(BankLoad, NegativeValuesAreKeptAndSavedSoThatTheyReadBack) {
  dir.write("PELNAM", NameFileOf(1));
  dir.write("PELDAT", Fixture("bank/PELDAT.negative_values"));
  ASSERT_TRUE(load().ok());
  const PropertyValues& v = bank.slot(1).values;
  EXPECT_EQ(v[1], -12345.678);
  EXPECT_EQ(v[2], -2.5e-3);
  EXPECT_EQ(v[3], -1.7976e308);
  EXPECT_EQ(v[4], -2.2251e-308);
  EXPECT_EQ(v[5], 1.5);

  ASSERT_TRUE(save(bank).ok());
  std::string values = dir.read("PELDAT");
  ASSERT_EQ(values.size(), 402u);
  EXPECT_EQ(values.substr(0, 20), "-.1235E+05-.2500E-02");
  EXPECT_EQ(values.substr(40, 10), ".15000E+01");
  IoStatus again = load();
  ASSERT_TRUE(again.ok()) << FailureReportText(again) << values.substr(0, 50);
  EXPECT_EQ(bank.slot(1).values[1], -12350.0);
  EXPECT_EQ(bank.slot(1).values[2], -2.5e-3);
  EXPECT_LT(bank.slot(1).values[3], -1.79e308);
  EXPECT_LT(bank.slot(1).values[4], -2.2e-308);
  EXPECT_GT(bank.slot(1).values[4], -2.3e-308);
}

TEST_F(BankSave, WritesEveryRecordInFullWithCrLf) {
  DataBank b;
  b.count = 3;
  b.slot(1).name.assign("STEEL");
  b.slot(1).comment.assign("ST 37");
  b.slot(2).name.assign("lower case name");
  b.slot(3).name.assign(" LEADING BLANK");
  b.slot(3).comment.assign(std::string(75, 'X'));
  b.slot(1).values[1] = 1;
  b.slot(1).values[2] = 0.5;
  b.slot(1).values[3] = 12345.678;
  b.slot(1).values[40] = 2.5e-3;
  b.slot(2).values[21] = 1.5e7;
  b.slot(3).values[20] = 1e150;

  dir.write("PELNAM", NameFileOf(10));  // older and longer: cut to this save
  dir.write("PELDAT", ValueFileOf(10));
  ASSERT_TRUE(save(b).ok());

  EXPECT_EQ(dir.read("PELNAM"), NameRecord("STEEL", "ST 37") + NameRecord("lower case name", "") +
                                    NameRecord(" LEADING BLANK", std::string(75, 'X')) +
                                    Terminator);
  EXPECT_EQ(dir.read("PELNAM").size(), 3u * 100 + 25);

  const std::string zero = ".00000E+00";
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  std::string record1 = ".10000E+01.50000E+00.12346E+05" + repeat(zero, 36) + ".25000E-02\r\n";
  std::string record2 = repeat(zero, 20) + ".15000E+08" + repeat(zero, 19) + "\r\n";
  std::string record3 = repeat(zero, 19) + ".10000+151" + repeat(zero, 20) + "\r\n";
  EXPECT_EQ(dir.read("PELDAT"), record1 + record2 + record3);
  EXPECT_EQ(dir.read("PELDAT").size(), 3u * 402);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));

  ASSERT_TRUE(load().ok());
  ASSERT_EQ(bank.count, 3);
  EXPECT_EQ(bank.slot(2).name.view(), Padded("lower case name", NameWidth));
  EXPECT_EQ(bank.slot(3).name.view(), Padded(" LEADING BLANK", NameWidth));
  EXPECT_EQ(bank.slot(1).values[3], 12346.0);
  EXPECT_EQ(bank.slot(2).values[21], 1.5e7);
  EXPECT_EQ(bank.slot(3).values[20], 1e150);
}

TEST_F(BankSave, ValuesTwentyOneToFortyKeptThroughLoadAndSave) {
  const std::string values = Fixture("bank/PELDAT.items_21_to_40");
  dir.write("PELNAM", NameFileOf(2));
  dir.write("PELDAT", values);
  ASSERT_TRUE(load().ok());
  ASSERT_EQ(bank.count, 2);
  EXPECT_EQ(bank.slot(2).values[40], 0.24);
  ASSERT_TRUE(save(bank).ok());
  EXPECT_EQ(dir.read("PELDAT"), values);
  EXPECT_EQ(dir.read("PELNAM"), NameFileOf(2));
}

TEST_F(BankSave, EmptyBankWritesTheTerminatorAloneAndLeavesTheValueFile) {
  dir.write("PELNAM", NameFileOf(3));
  dir.write("PELDAT", ValueFileOf(3));
  ASSERT_TRUE(save(DataBank{}).ok());
  EXPECT_EQ(dir.read("PELNAM"), Terminator);
  EXPECT_EQ(dir.read("PELNAM").size(), 25u);
  EXPECT_EQ(dir.read("PELDAT"), ValueFileOf(3));

  ::unlink("PELDAT");
  ASSERT_TRUE(save(DataBank{}).ok());
  ASSERT_TRUE(dir.exists("PELDAT"));
  EXPECT_EQ(dir.read("PELDAT"), "");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

TEST_F(BankSave, KeepsModeBitsAndSymbolicLinks) {
  // Each new file takes the whole mode of the one it replaces, set-id and
  // sticky bits included (the owner, or root, may keep them all).
  struct Modes {
    mode_t names, values;
  };
  for (const Modes& modes :
       {Modes{0640, 0604}, Modes{02664, 04664}, Modes{04640, 02604}, Modes{01644, 06640}}) {
    SCOPED_TRACE(::testing::Message() << std::oct << modes.names << " " << modes.values);
    dir.write("PELNAM", NameFileOf(1));
    dir.write("PELDAT", ValueFileOf(1));
    ASSERT_EQ(::chmod("PELNAM", modes.names), 0);
    ASSERT_EQ(::chmod("PELDAT", modes.values), 0);
    ASSERT_TRUE(load().ok());
    bank.slot(1).values[1] = 7;
    ASSERT_TRUE(save(bank).ok());
    struct stat st;
    ASSERT_EQ(::stat("PELNAM", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, modes.names);
    ASSERT_EQ(::stat("PELDAT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, modes.values);
  }
  ASSERT_EQ(::chmod("PELNAM", 0640), 0);
  struct stat st;

  // PELNAM a link into a subdirectory: the file it points to is replaced.
  ASSERT_EQ(::mkdir("shared", 0755), 0);
  ASSERT_EQ(::rename("PELNAM", "shared/names"), 0);
  ASSERT_EQ(::symlink("shared/names", "PELNAM"), 0);
  bank.slot(1).name.assign("THROUGH THE LINK");
  ASSERT_TRUE(save(bank).ok());
  ASSERT_EQ(::lstat("PELNAM", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.read("shared/names"), NameRecord("THROUGH THE LINK", "comment 1") + Terminator);
  ASSERT_EQ(::stat("shared/names", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM", "shared"}));
  std::vector<std::string> shared;
  for (const auto& entry : std::filesystem::directory_iterator("shared"))
    shared.push_back(entry.path().filename().string());
  EXPECT_EQ(shared, std::vector<std::string>{"names"});  // no temporary beside the target
}

TEST_F(BankSave, NeverRemovesOrReusesFilesItDidNotCreate) {
  // Files of the save's own name forms, left by another run (named by a
  // process number, which may be this process's own, or by a hexadecimal
  // id): the save picks names of its own and leaves them alone; removing
  // them is the healing's, under the lock.
  const std::string pid = std::to_string(::getpid());
  dir.write("PELNAM", NameFileOf(2));
  dir.write("PELDAT", ValueFileOf(2));
  std::vector<std::string> left;
  for (const char* form : {"PELNAM.%.tmp", "PELDAT.%.tmp", "PELNAM.%.old"})
    for (const std::string& id : {pid, std::string("0123456789abcdef")}) {
      std::string name = form;
      name.replace(name.find('%'), 1, id);
      dir.write(name, "left by another run");
      left.push_back(name);
    }
  ASSERT_TRUE(load().ok());
  bank.count = 1;
  ASSERT_TRUE(save(bank).ok());
  EXPECT_EQ(dir.read("PELNAM"), NameFileOf(1));
  EXPECT_EQ(dir.read("PELDAT"), ValueFileOf(1));
  for (const std::string& name : left) EXPECT_EQ(dir.read(name), "left by another run") << name;
  left.insert(left.end(), {"PELDAT", "PELNAM"});
  std::sort(left.begin(), left.end());
  EXPECT_EQ(dir.names(), left);
}

}  // namespace
}  // namespace peltori::testing
