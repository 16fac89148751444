// Healing at start, from a save's own record alone: the states a save that
// died halfway leaves, planted by hand (the kill and power-cut tests make
// them for real), and the files beside a bank that no record names (a
// user's copies and backups, garbage in a save's name form), which healing
// never touches, whatever their names and sizes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/fault_injector.h"
#include "support/planted_save.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

using namespace screens;

const char* const ExitInput = "\n\nE\n";
const std::string OldNames = NameFile({"ALPHA", "BETA"});
const std::string OldValues = ValueFile(2);
const std::string NewNames = NameFile({"BETA"});
const std::string NewValues = ValueFile(1, 2);
const std::string CompletedNotice = Shown(" An interrupted save was completed.");
const std::string UndoneNotice = Shown(" An interrupted save was undone.");
const PlantedSave Save{"0123456789abcdef", OldNames, NewNames, OldValues, NewValues};
const std::string Hex = Save.id;

// A planted file: its name and bytes, or one of these marks for bytes:
const std::string HardLinkOfPelnam = "=PELNAM";
const std::string WholeRecord = "@steps 1 and 2";
const std::string FirstStep = "@step 1";
const std::string TornRecord = "@step 1 cut short";
const std::string FailingChecksum = "@steps 1 and 2, one byte changed";

struct File {
  std::string name;
  std::string bytes;
};

void Put(const TempDir& dir, const std::vector<File>& files) {
  for (const File& f : files) {
    if (f.bytes == HardLinkOfPelnam) {
      ASSERT_EQ(::link(dir.pathOf("PELNAM").c_str(), dir.pathOf(f.name).c_str()), 0);
      continue;
    }
    std::string bytes = f.bytes;
    if (bytes == WholeRecord || bytes == FailingChecksum) bytes = Save.recordText(dir, true);
    if (bytes == FirstStep || bytes == TornRecord) bytes = Save.recordText(dir, false);
    if (f.bytes == TornRecord) bytes.resize(bytes.size() - 5);
    if (f.bytes == FailingChecksum) bytes[bytes.size() - 30] ^= 1;
    dir.write(f.name, bytes);
  }
}

// The names a run must leave in the directory: the bank and `others`.
std::vector<std::string> BankAnd(std::vector<std::string> others) {
  others.push_back("PELDAT");
  others.push_back("PELNAM");
  std::sort(others.begin(), others.end());
  return others;
}

struct HealCase {
  const char* what;
  std::vector<File> files;
  std::string notice;
  bool newBank;
  std::vector<std::string> left;  // beside the bank afterwards
};

std::vector<HealCase> Cases() {
  return {
      // A save that died, at each of its steps.
      {"the record torn in its first step",
       {{"PELNAM", OldNames}, {"PELDAT", OldValues}, {Save.record(), TornRecord}},
       "",
       false,
       {}},
      {"step 1 whole, the first temporary being written",
       {{"PELNAM", OldNames},
        {"PELDAT", OldValues},
        {Save.record(), FirstStep},
        {Save.nameTemporary(), NewNames.substr(0, 40)}},
       UndoneNotice,
       false,
       {}},
      {"step 2 whole, before the first rename",
       {{"PELNAM", OldNames},
        {"PELDAT", OldValues},
        {Save.nameTemporary(), NewNames},
        {Save.valueTemporary(), NewValues},
        {Save.secondNameFile(), HardLinkOfPelnam},
        {Save.record(), WholeRecord}},
       UndoneNotice,
       false,
       {}},
      {"between the renames",
       {{"PELNAM", NewNames},
        {"PELDAT", OldValues},
        {Save.valueTemporary(), NewValues},
        {Save.secondNameFile(), OldNames},
        {Save.record(), WholeRecord}},
       CompletedNotice,
       true,
       {}},
      // A save that was done: what is left goes without a notice.
      {"after both renames, the second name and the record left",
       {{"PELNAM", NewNames},
        {"PELDAT", NewValues},
        {Save.secondNameFile(), OldNames},
        {Save.record(), WholeRecord}},
       "",
       true,
       {}},
      {"a record whose last checksum fails: step 2 is not whole",
       {{"PELNAM", OldNames},
        {"PELDAT", OldValues},
        {Save.nameTemporary(), NewNames},
        {Save.valueTemporary(), NewValues},
        {Save.record(), FailingChecksum}},
       UndoneNotice,
       false,
       {}},
      // No record: nothing is renamed, replaced or removed.
      {"garbage in the form of a value temporary",
       {{"PELNAM", OldNames},
        {"PELDAT", OldValues},
        {"PELDAT." + Hex + ".tmp", std::string(3216, 'x')}},
       "",
       false,
       {"PELDAT." + Hex + ".tmp"}},
      {"a user's copy of PELDAT in a temporary's name, PELDAT edited since",
       {{"PELNAM", NewNames}, {"PELDAT", NewValues}, {"PELDAT.1.tmp", OldValues}},
       "",
       true,
       {"PELDAT.1.tmp"}},
      {"a backup of PELNAM in a second name's form, PELNAM edited since",
       {{"PELNAM", WithLineEnds(NewNames, "\n")},
        {"PELDAT", NewValues},
        {"PELNAM.2023.old", OldNames}},
       "",
       true,
       {"PELNAM.2023.old"}},
      {"the states of a save without its record",
       {{"PELNAM", NewNames},
        {"PELDAT", OldValues.substr(0, 402)},
        {Save.valueTemporary(), NewValues},
        {Save.secondNameFile(), OldNames},
        {"PELNAM.4242.tmp", NewNames}},
       "",
       true,
       {Save.secondNameFile(), Save.valueTemporary(), "PELNAM.4242.tmp"}},
  };
}

TEST(Healing, TheStartPutsRightWhatTheRecordTellsAndNothingElse) {
  for (const HealCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Put(dir, c.files);
    std::vector<std::string> before;
    for (const std::string& name : c.left) before.push_back(dir.read(name));
    const std::string names = dir.read("PELNAM");
    RunResult run = RunPeltori(dir.path(), ExitInput);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, StartToExit(c.newBank ? std::vector<std::string>{"BETA"}
                                             : std::vector<std::string>{"ALPHA", "BETA"},
                                   c.notice));
    if (c.left.empty()) {
      EXPECT_EQ(dir.read("PELNAM"), c.newBank ? NewNames : OldNames);
      EXPECT_EQ(dir.read("PELDAT"), c.newBank ? NewValues : OldValues);
    }
    EXPECT_EQ(dir.names(), BankAnd(c.left));
    for (size_t i = 0; i < c.left.size(); ++i)
      EXPECT_EQ(dir.read(c.left[i]), before[i]) << c.left[i];
  }
}

TEST(Healing, TheNoticeComesBeforeTheLoadsNotices) {
  TempDir dir;
  std::vector<std::string> names = MaterialNames(51);
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(50));
  PlantedSave save = Save;
  save.oldNames = NameFile(names);
  save.oldValues = ValueFile(50);
  dir.write(save.record(), save.recordText(dir, false));
  dir.write(save.nameTemporary(), "half");
  RunResult run = RunPeltori(dir.path(), ExitInput);
  names.pop_back();
  EXPECT_EQ(run.out, StartToExit(names, UndoneNotice + PastCapacityNotice));
}

// A bank file changed since the save died (by hand, by another program):
// neither the old nor the new bank can be had from the record. Nothing is
// changed, the record stays, and the run ends before anything is loaded.
TEST(Healing, ABankChangedSinceTheSaveDiedCannotBePutRight) {
  struct Case {
    const char* what;
    std::vector<File> files;
    std::string file;
  };
  const std::string edited = NameFile({"BETA", "EDITED"});
  const Case cases[] = {
      {"PELNAM edited between the renames",
       {{"PELNAM", edited},
        {"PELDAT", OldValues},
        {Save.valueTemporary(), NewValues},
        {Save.secondNameFile(), OldNames},
        {Save.record(), WholeRecord}},
       "PELNAM"},
      {"PELDAT edited before the first rename",
       {{"PELNAM", OldNames},
        {"PELDAT", ValueFile(2, 7)},
        {Save.nameTemporary(), NewNames},
        {Save.valueTemporary(), NewValues},
        {Save.record(), WholeRecord}},
       "PELDAT"},
  };
  TempDir table;
  table.write("in.csv", "NAME,ZJOZZ\nGAMMA,1\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Put(dir, c.files);
    std::vector<std::string> bytes;
    for (const File& f : c.files) bytes.push_back(dir.read(f.name));
    RunResult run = RunPeltori(dir.path(), ExitInput);
    EXPECT_EQ(run.exitStatus, 4);
    const std::string howToGoOn = " (remove ./" + Save.record() + " to keep the bank as it is)\n";
    EXPECT_EQ(run.err, "peltori: an interrupted save in . cannot be put right: " + c.file +
                           " was changed since; nothing was changed" + howToGoOn);
    EXPECT_EQ(run.out, Opening + "\n");  // the pause, and nothing loaded
    RunResult import = RunPelbank({"import", table.pathOf("in.csv")}, dir.path());
    EXPECT_EQ(import.exitStatus, 2);
    EXPECT_EQ(import.err, "pelbank: an interrupted save in . cannot be put right: " + c.file +
                              " was changed since; nothing is imported" + howToGoOn);
    RunResult check = RunPelbank({"check"}, dir.path());
    EXPECT_EQ(check.exitStatus, 2) << check.out;
    EXPECT_NE(check.out.find(c.file + ":1:1: error: an interrupted save cannot be put right"),
              std::string::npos)
        << check.out;
    for (size_t i = 0; i < c.files.size(); ++i)
      EXPECT_EQ(dir.read(c.files[i].name), bytes[i]) << c.files[i].name;
  }
}

TEST(Healing, AHealThatCannotWriteEndsWithTheReportAndChangesNothing) {
  TempDir dir;
  const HealCase between = Cases()[3];
  Put(dir, between.files);
  std::vector<std::string> bytes;
  for (const File& f : between.files) bytes.push_back(dir.read(f.name));
  RunResult run =
      RunPeltori(dir.path(), ExitInput,
                 WithFaultInjector({"FAULT_CALL=rename", "FAULT_AT=1", "FAULT_ERRNO=EACCES"}));
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err, ReportOn(IoFailure::CannotReplace, "PELDAT", 8));
  EXPECT_EQ(run.out, Opening + "\n");  // nothing after the pause
  for (size_t i = 0; i < between.files.size(); ++i)
    EXPECT_EQ(dir.read(between.files[i].name), bytes[i]) << between.files[i].name;
}

TEST(Healing, PelbankCheckTellsWhatTheNextStartWillDoAndImportHeals) {
  const std::vector<HealCase> cases = Cases();
  struct Told {
    const HealCase& state;
    std::string warning;
  };
  const Told told[] = {
      {cases[3],
       "PELNAM:1:1: warning: a save was interrupted between its renames: the next start "
       "of peltori or pelbank import by this user completes it (the new bank)\n"},
      {cases[2],
       "PELNAM:1:1: warning: a save was interrupted before its renames: the next start "
       "of peltori or pelbank import by this user undoes it (the old bank)\n"},
  };
  for (const Told& t : told) {
    SCOPED_TRACE(t.state.what);
    TempDir dir;
    Put(dir, t.state.files);
    RunResult check = RunPelbank({"check"}, dir.path());
    EXPECT_EQ(check.out.substr(0, t.warning.size()), t.warning) << check.out;
    EXPECT_GE(check.exitStatus, 1);

    TempDir table;
    table.write("in.csv", "NAME,COMMENT,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,comment of GAMMA,1,1000,100\n");
    RunResult imported = RunPelbank({"import", table.pathOf("in.csv")}, dir.path());
    EXPECT_EQ(imported.exitStatus, 0) << imported.err;
    EXPECT_EQ(imported.err, std::string("pelbank: .: an interrupted save was ") +
                                (t.state.newBank ? "completed" : "undone") + "\n");
    EXPECT_EQ(dir.read("PELNAM"),
              t.state.newBank ? NameFile({"BETA", "GAMMA"}) : NameFile({"ALPHA", "BETA", "GAMMA"}));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

// A save that died, and no run holds the lock: the readers read the bank as
// the healing would leave it, and change nothing.
TEST(Healing, ReadersReadTheBankAsTheHealingWouldLeaveIt) {
  const std::vector<HealCase> cases = Cases();
  for (const HealCase& c : {cases[2], cases[3], cases[4]}) {
    SCOPED_TRACE(c.what);
    TempDir dir, healed;
    Put(dir, c.files);
    healed.write("PELNAM", c.newBank ? NewNames : OldNames);
    healed.write("PELDAT", c.newBank ? NewValues : OldValues);
    std::vector<std::string> before = dir.names();
    RunResult exported = RunPelbank({"export"}, dir.path());
    RunResult expected = RunPelbank({"export"}, healed.path());
    EXPECT_EQ(exported.exitStatus, 0) << exported.err;
    EXPECT_EQ(exported.out, expected.out);
    EXPECT_EQ(dir.names(), before);
  }
}

// Files that look like a save's but that no record names are left alone:
// pelbank check warns of each, and import and export go on beside them.
TEST(Healing, FilesNoRecordNamesAreLeftAloneAndCheckWarnsOfThem) {
  const std::vector<std::string> strays = {"PELDAT.2023.old", "PELNAM." + Hex + ".tmp",
                                           "PELNAM.2023.old", "PELNAM.x.save"};
  const std::vector<std::string> others = {"PELNAM.bak", "PELNAMX.1.tmp", "xPELNAM.1.tmp"};
  TempDir dir;
  dir.write("PELNAM", OldNames);
  dir.write("PELDAT", OldValues);
  for (const std::string& name : strays) dir.write(name, "not the program's");
  for (const std::string& name : others) dir.write(name, "not the program's");
  RunResult check = RunPelbank({"check"}, dir.path());
  EXPECT_EQ(check.exitStatus, 1);
  std::string warnings;
  for (const std::string& name : strays)
    warnings += name + ":1:1: warning: " + name + " is no file of a save; it was left alone\n";
  EXPECT_EQ(check.out.substr(0, warnings.size()), warnings);  // first, before the bank's own
  RunResult exported = RunPelbank({"export"}, dir.path());
  EXPECT_EQ(exported.exitStatus, 0) << exported.err;
  TempDir table;
  table.write("in.csv", "NAME,ZJOZZ\nGAMMA,1\n");
  RunResult imported = RunPelbank({"import", table.pathOf("in.csv")}, dir.path());
  EXPECT_EQ(imported.exitStatus, 0) << imported.err;
  EXPECT_EQ(imported.err.find("being saved"), std::string::npos) << imported.err;
  RunResult run = RunPeltori(dir.path(), ExitInput);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  for (const std::string& name : strays) EXPECT_EQ(dir.read(name), "not the program's") << name;
  for (const std::string& name : others) EXPECT_EQ(dir.read(name), "not the program's") << name;
}

}  // namespace
}  // namespace peltori::testing
