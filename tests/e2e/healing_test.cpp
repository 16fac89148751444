// Healing at start: the states a save that died halfway leaves, made by
// hand (the kill test of the save makes them for real), in the name forms
// of this release and of the earlier one (the process number), and the
// files of other name forms that healing must never touch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/fault_injector.h"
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

struct File {
  std::string name;
  std::string bytes;  // "=PELNAM": a second name of PELNAM (a hard link)
};

struct HealCase {
  const char* what;
  std::vector<File> files;
  std::string notice;
  bool newBank;
};

std::vector<HealCase> Cases() {
  const std::string hex = "0123456789abcdef";
  return {
      {"between the renames, named by process number",
       {{"PELNAM", NewNames},
        {"PELDAT", OldValues},
        {"PELDAT.4242.tmp", NewValues},
        {"PELNAM.4242.old", OldNames}},
       CompletedNotice,
       true},
      {"between the renames, no second name (no hard links)",
       {{"PELNAM", NewNames}, {"PELDAT", OldValues}, {"PELDAT." + hex + ".tmp", NewValues}},
       CompletedNotice,
       true},
      {"before the first rename",
       {{"PELNAM", OldNames},
        {"PELDAT", OldValues},
        {"PELNAM." + hex + ".tmp", NewNames},
        {"PELDAT." + hex + ".tmp", NewValues},
        {"PELNAM." + hex + ".old", "=PELNAM"}},
       UndoneNotice,
       false},
      {"while the first temporary was written",
       {{"PELNAM", OldNames}, {"PELDAT", OldValues}, {"PELNAM.17.tmp", NewNames.substr(0, 40)}},
       UndoneNotice,
       false},
      {"a value temporary that is no partner of PELNAM",
       {{"PELNAM", OldNames}, {"PELDAT", OldValues}, {"PELDAT." + hex + ".tmp", NewValues}},
       UndoneNotice,
       false},
      {"after both renames, the second name left",
       {{"PELNAM", NewNames}, {"PELDAT", NewValues}, {"PELNAM." + hex + ".old", OldNames}},
       "",
       true},
  };
}

void Put(const TempDir& dir, const std::vector<File>& files) {
  for (const File& f : files) {
    if (f.bytes == "=PELNAM")
      ASSERT_EQ(::link(dir.pathOf("PELNAM").c_str(), dir.pathOf(f.name).c_str()), 0);
    else
      dir.write(f.name, f.bytes);
  }
}

TEST(Healing, TheStartPutsTheBankInOnePieceAndSaysSoAfterItsPause) {
  for (const HealCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Put(dir, c.files);
    RunResult run = RunPeltori(dir.path(), ExitInput);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, StartToExit(c.newBank ? std::vector<std::string>{"BETA"}
                                             : std::vector<std::string>{"ALPHA", "BETA"},
                                   c.notice));
    EXPECT_EQ(dir.read("PELNAM"), c.newBank ? NewNames : OldNames);
    EXPECT_EQ(dir.read("PELDAT"), c.newBank ? NewValues : OldValues);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

TEST(Healing, TheNoticeComesBeforeTheLoadsNotices) {
  TempDir dir;
  std::vector<std::string> names = MaterialNames(51);
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(50));
  dir.write("PELNAM.99.tmp", "half");
  RunResult run = RunPeltori(dir.path(), ExitInput);
  names.pop_back();
  EXPECT_EQ(run.out, StartToExit(names, UndoneNotice + PastCapacityNotice));
}

TEST(Healing, FilesOfOtherNamesAreNeverTouched) {
  const std::vector<std::string> others = {"PELNAM.bak",
                                           "PELNAM.add.old",
                                           "PELNAM.4242.tmp.x",
                                           "PELDAT.old",
                                           "PELNAMX.1.tmp",
                                           "PELNAM..tmp",
                                           "PELNAM.12345678901.tmp",
                                           "PELDAT.0123456789ABCDEF.tmp",
                                           "PELDAT.0123456789abcde.tmp",
                                           "xPELNAM.1.tmp"};
  TempDir dir;
  dir.write("PELNAM", OldNames);
  dir.write("PELDAT", OldValues);
  for (const std::string& name : others) dir.write(name, "not the program's");
  RunResult run = RunPeltori(dir.path(), ExitInput);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, StartToExit({"ALPHA", "BETA"}));
  for (const std::string& name : others) EXPECT_EQ(dir.read(name), "not the program's") << name;
}

TEST(Healing, AHealThatCannotWriteEndsWithTheReportAndChangesNothing) {
  TempDir dir;
  const HealCase between = Cases().front();
  Put(dir, between.files);
  RunResult run =
      RunPeltori(dir.path(), ExitInput,
                 WithFaultInjector({"FAULT_CALL=rename", "FAULT_AT=1", "FAULT_ERRNO=EACCES"}));
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err, ReportOn(IoFailure::CannotReplace, "PELDAT", 8));
  EXPECT_EQ(run.out, Opening + "\n");  // nothing after the pause
  for (const File& f : between.files) EXPECT_EQ(dir.read(f.name), f.bytes) << f.name;
}

TEST(Healing, PelbankCheckTellsWhatTheNextStartWillDoAndImportHeals) {
  const std::vector<HealCase> cases = Cases();
  struct Told {
    const HealCase& state;
    std::string warning;
  };
  const Told told[] = {
      {cases[0],
       "PELNAM:1:1: warning: a save was interrupted between its renames: the next start "
       "of peltori or pelbank import completes it (the new bank)\n"},
      {cases[2],
       "PELNAM:1:1: warning: a save was interrupted before its renames: the next start "
       "of peltori or pelbank import undoes it (the old bank)\n"},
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

}  // namespace
}  // namespace peltori::testing
