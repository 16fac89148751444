// The lock that nobody slips past, and who may heal: a lock file of any
// kind or mode, another user's run, a bank that cannot be saved, another
// user's stray files, and the dry run of an import, which only reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/background_run.h"
#include "support/fault_injector.h"
#include "support/holding_run.h"
#include "support/other_user.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

using namespace screens;

const char* const ExitInput = "\n\nE\n";                     // the pause, the list's pause, E
const char* const DeleteFirstInput = "\n\nD\n1\nY\n\nE\n";   // deletes material 1 and exits
const std::string Leftover = "PELNAM.0123456789abcdef.tmp";  // a save that died before its renames

void PutBank(const TempDir& dir, const std::vector<std::string>& names) {
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(static_cast<int>(names.size())));
}

// A run of `binary` (peltori, or pelbank with `arguments`) in `dir` as
// `user` (0: this test's own), to its end.
FinishedRun RunAs(uid_t user, const std::string& binary, const std::string& dir,
                  const std::vector<std::string>& arguments, const std::string& input) {
  BackgroundRun run;
  run.binary = binary;
  run.arguments = arguments;
  run.directory = dir;
  run.user = user;
  return RunToTheEnd(run, input);
}

// The programs as user nobody runs them (see other_user.h); `why` tells
// why not when they cannot be run so here.
struct NobodysPrograms {
  TempDir scratch;
  std::string why;
  std::string peltori = ProgramFor(Nobody, PeltoriBinary(), scratch, why);
  std::string pelbank = ProgramFor(Nobody, PelbankBinary(), scratch, why);
  bool ready() const { return !peltori.empty() && !pelbank.empty(); }
};

// A table to import, in a directory that every user may read.
struct ImportTable {
  TempDir dir;
  explicit ImportTable(const std::string& name) {
    // A material a fire model can use, so that the import warns of nothing.
    dir.write("in.csv", "NAME,ZJOZZ,ZCOZZ,VMOZZ\n" + name + ",0.17,1090,640\n");
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(dir.pathOf("in.csv").c_str(), 0644);
  }
  std::string path() const { return dir.pathOf("in.csv"); }
};

std::string PeltoriCannotLock(const std::string& why) {
  return "peltori: cannot lock the data bank in .: PELNAM.lock " + why + "; nothing was changed\n";
}
std::string PelbankCannotLock(const std::string& why) {
  return "pelbank: cannot lock the data bank in .: PELNAM.lock " + why + "; nothing is imported\n";
}

// Where the bank could be saved, a lock file that is no regular file ends
// peltori and pelbank import before anything is shown, read or changed; a
// reader that looks at the lock (check, with a save's file beside the bank)
// never waits on it.
TEST(LockRules, ALockFileThatIsNoRegularFileEndsTheRun) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> make;
  };
  const Case cases[] = {
      {"a FIFO",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.pathOf("PELNAM.lock").c_str(), 0644), 0); }},
      {"a directory",
       [](const TempDir& d) { std::filesystem::create_directory(d.pathOf("PELNAM.lock")); }},
      {"a link to a file",
       [](const TempDir& d) {
         d.write("target", "");
         std::filesystem::create_symlink(d.pathOf("target"), d.pathOf("PELNAM.lock"));
       }},
      {"a link to nothing",
       [](const TempDir& d) {
         std::filesystem::create_symlink(d.pathOf("nowhere"), d.pathOf("PELNAM.lock"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const ImportTable table("BETA");
    PutBank(dir, {"ALPHA"});
    c.make(dir);
    RunResult peltori = RunPeltori(dir.path(), ExitInput);
    EXPECT_EQ(peltori.exitStatus, 4);
    EXPECT_EQ(peltori.out, "");
    EXPECT_EQ(peltori.err, PeltoriCannotLock("is not a regular file"));
    RunResult import = RunPelbank({"import", table.path()}, dir.path());
    EXPECT_EQ(import.exitStatus, 2);
    EXPECT_EQ(import.out, "");
    EXPECT_EQ(import.err, PelbankCannotLock("is not a regular file"));
    EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));
    EXPECT_EQ(dir.read("PELDAT"), ValueFile(1));

    dir.write("PELDAT.0123456789abcdef.tmp", ValueFile(1));
    RunResult check = RunPelbank({"check"}, dir.path());
    EXPECT_NE(check.exitStatus, -1) << "pelbank check waited on the lock file";
    EXPECT_EQ(check.err, "");
  }
}

// A lock file that cannot be opened or locked, where the bank could be
// saved: the run ends, as for one that is no regular file.
TEST(LockRules, ALockFileThatCannotBeOpenedOrLockedEndsTheRun) {
  const ImportTable table("BETA");
  {
    SCOPED_TRACE("the lock fails for another reason than a missing lock");
    TempDir dir;
    PutBank(dir, {"ALPHA"});
    const std::vector<std::string> failing = WithFaultInjector({"FAULT_FLOCK_ERRNO=EIO"});
    RunResult peltori = RunPeltori(dir.path(), ExitInput, failing);
    EXPECT_EQ(peltori.exitStatus, 4);
    EXPECT_EQ(peltori.out, "");
    EXPECT_EQ(peltori.err, PeltoriCannotLock("cannot be locked"));
    RunResult import = RunPelbank({"import", table.path()}, dir.path(), {}, failing);
    EXPECT_EQ(import.exitStatus, 2);
    EXPECT_EQ(import.err, PelbankCannotLock("cannot be locked"));
    EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));
  }
  {
    SCOPED_TRACE("another user's lock file that this user may not open");
    const NobodysPrograms nobody;
    if (!nobody.ready()) GTEST_SKIP() << nobody.why;
    TempDir dir;
    ::chmod(dir.path().c_str(), 01777);  // a shared directory: the bank could be saved
    PutBank(dir, {"ALPHA"});
    for (const char* file : {"PELNAM", "PELDAT"}) {
      ASSERT_EQ(::chown(dir.pathOf(file).c_str(), Nobody, Nobody), 0);
      ::chmod(dir.pathOf(file).c_str(), 0644);
    }
    dir.write("PELNAM.lock", "");
    ::chmod(dir.pathOf("PELNAM.lock").c_str(), 0);
    FinishedRun run = RunAs(Nobody, nobody.peltori, dir.path(), {}, ExitInput);
    EXPECT_EQ(run.end.exitStatus, 4);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, PeltoriCannotLock("cannot be opened"));
    FinishedRun import = RunAs(Nobody, nobody.pelbank, dir.path(), {"import", table.path()}, "");
    EXPECT_EQ(import.end.exitStatus, 2);
    EXPECT_EQ(import.err, PelbankCannotLock("cannot be opened"));
    EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));
  }
}

// A first run under umask 077 makes the lock file; another user's run on
// the same shared bank finds it locked all the same, and is refused.
TEST(LockRules, ALockFileMadeUnderATightUmaskLocksOutAnotherUser) {
  const NobodysPrograms nobody;
  if (!nobody.ready()) GTEST_SKIP() << nobody.why;
  TempDir dir;
  ::chmod(dir.path().c_str(), 01777);
  PutBank(dir, {"ALPHA", "BETA"});
  for (const char* file : {"PELNAM", "PELDAT"}) ::chmod(dir.pathOf(file).c_str(), 0666);
  const ImportTable table("GAMMA");

  HoldingRun first(dir.path(), {.fileCreationMask = 077});
  ASSERT_TRUE(first.started());
  struct stat lock {};
  ASSERT_EQ(::stat(dir.pathOf("PELNAM.lock").c_str(), &lock), 0);
  EXPECT_EQ(lock.st_mode & 0777, 0444u) << "the read permissions of PELNAM";

  const std::string process = " (process " + std::to_string(first.pid()) + ")";
  FinishedRun second = RunAs(Nobody, nobody.peltori, dir.path(), {}, DeleteFirstInput);
  EXPECT_EQ(second.end.exitStatus, 4);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "peltori: the data bank in . is in use by another run" + process +
                            "; nothing was changed\n");
  FinishedRun import = RunAs(Nobody, nobody.pelbank, dir.path(), {"import", table.path()}, "");
  EXPECT_EQ(import.end.exitStatus, 2);
  EXPECT_EQ(import.err, "pelbank: .: the data bank is in use by another run" + process +
                            "; nothing is imported\n");

  RunEnd end = first.finish(DeleteFirstInput);
  EXPECT_EQ(end.exitStatus, 0) << first.errors();
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"BETA"}));  // the holder's change, and no other
}

// A bank this user cannot save (a directory of another user's) is listed
// without the lock, and a run without the lock heals nothing: a save's
// leftover beside it stays, and the start shows the bank.
TEST(LockRules, ABankThatCannotBeSavedIsShownAndNeverHealed) {
  const NobodysPrograms nobody;
  if (!nobody.ready()) GTEST_SKIP() << nobody.why;
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);  // root's alone to write
  PutBank(dir, {"ALPHA"});
  for (const char* file : {"PELNAM", "PELDAT"}) ::chmod(dir.pathOf(file).c_str(), 0666);
  dir.write(Leftover, NameFile({"NEW"}));
  const ImportTable table("BETA");

  FinishedRun run = RunAs(Nobody, nobody.peltori, dir.path(), {}, ExitInput);
  EXPECT_NE(run.out.find(" 1 ALPHA"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("An interrupted save"), std::string::npos) << run.out;
  EXPECT_EQ(run.end.exitStatus, 4);
  const std::string why = "cannot be saved: you may not write the directory of PELNAM; ";
  EXPECT_EQ(run.err,
            "peltori: the data bank in . " + why + "changes cannot be kept\n" +
                "\r\nCannot open or create the file, File=PELNAM, Unit=8\r\n in _MAIN\r\n");

  FinishedRun import = RunAs(Nobody, nobody.pelbank, dir.path(), {"import", table.path()}, "");
  EXPECT_EQ(import.end.exitStatus, 2);
  EXPECT_EQ(import.out, "");
  EXPECT_EQ(import.err, "pelbank: the data bank in . " + why + "nothing is imported\n");

  EXPECT_TRUE(dir.exists(Leftover));
  EXPECT_FALSE(dir.exists("PELNAM.lock"));
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));
}

// Another user's empty files of a save's name forms in a shared directory
// (mode 1777), which this user may not remove: the owner of the bank still
// saves, and the strays are left as they are.
TEST(LockRules, AnotherUsersStrayFilesNeverKeepTheOwnerFromSaving) {
  const NobodysPrograms nobody;
  if (!nobody.ready()) GTEST_SKIP() << nobody.why;
  TempDir dir;
  ::chmod(dir.path().c_str(), 01777);
  PutBank(dir, {"ALPHA", "BETA"});
  for (const char* file : {"PELNAM", "PELDAT"}) {
    ASSERT_EQ(::chown(dir.pathOf(file).c_str(), Nobody, Nobody), 0);
    ::chmod(dir.pathOf(file).c_str(), 0644);
  }
  const std::vector<std::string> strays = {"PELDAT.1.tmp", "PELNAM.0123456789abcdef.tmp",
                                           "PELNAM.1.tmp", "PELNAM.2.old"};
  for (const std::string& stray : strays) dir.write(stray, "");  // root's

  FinishedRun run = RunAs(Nobody, nobody.peltori, dir.path(), {}, DeleteFirstInput);
  EXPECT_EQ(run.end.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out.find("An interrupted save"), std::string::npos) << run.out;
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"BETA"}));
  EXPECT_EQ(dir.read("PELDAT"), ValueFile(2).substr(402));
  std::vector<std::string> expected = {"PELDAT", "PELNAM"};
  expected.insert(expected.end(), strays.begin(), strays.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.names(), expected);
}

// pelbank import --dry-run is a reader: it takes no lock (so a run that
// holds it does not refuse it), heals nothing and changes no file.
TEST(LockRules, ADryRunTakesNoLockAndHealsNothing) {
  const ImportTable table("BETA");
  const std::vector<std::string> dryRun = {"import", "--dry-run", table.path()};
  const std::string described = "dry run: PELNAM and PELDAT are not written\n";
  {
    SCOPED_TRACE("while a run holds the lock");
    TempDir dir;
    PutBank(dir, {"ALPHA"});
    HoldingRun first(dir.path());
    ASSERT_TRUE(first.started());
    RunResult run = RunPelbank(dryRun, dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(described), std::string::npos) << run.out;
    EXPECT_EQ(first.finish(ExitInput).exitStatus, 0) << first.errors();
  }
  {
    SCOPED_TRACE("beside a save's leftover");
    TempDir dir;
    PutBank(dir, {"ALPHA"});
    dir.write(Leftover, NameFile({"NEW"}));
    RunResult run = RunPelbank(dryRun, dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find(described), std::string::npos) << run.out;
    EXPECT_EQ(dir.read(Leftover), NameFile({"NEW"}));
    EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM", Leftover}));
    EXPECT_FALSE(dir.exists("PELNAM.lock"));
  }
}

}  // namespace
}  // namespace peltori::testing
