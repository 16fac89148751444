// A bank no run may save or heal as it stands: a save killed between its
// renames in a directory that cannot be listed or on a file system without
// locks, the start's line for a bank that cannot be saved, and the ends of
// a save that say what they left and why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/fault_injector.h"
#include "support/other_user.h"
#include "support/planted_save.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

const char* const ExitInput = "\n\nE\n";
const std::string OldNames = NameFile({"CONCRETE", "GYPSUM BOARD"});
const std::string OldValues = ValueFile(2);
const std::string NewNames = NameFile({"GYPSUM BOARD"});
const std::string NewValues = ValueFile(1, 2);
const PlantedSave Save{"0123456789abcdef", OldNames, NewNames, OldValues, NewValues};

// What a save killed between its renames leaves: the new names beside the
// old values, the new values in PELDAT's temporary, the old names under
// their second name, and the record.
void PutKilledBetweenRenames(const TempDir& dir) {
  dir.write("PELNAM", NewNames);
  dir.write("PELDAT", OldValues);
  dir.write(Save.valueTemporary(), NewValues);
  dir.write(Save.secondNameFile(), OldNames);
  dir.write(Save.record(), Save.recordText(dir, true));
}

const std::string CompletedNotice = "An interrupted save was completed.";

// On a file system without locks every start recovers as with the lock:
// peltori and import complete the save, and a reader reads the bank as
// that recovery leaves it.
TEST(UnsavableBank, WithoutLocksASaveKilledBetweenItsRenamesIsCompleted) {
  const std::vector<std::string> noLocks = WithFaultInjector({"FAULT_FLOCK_ERRNO=ENOLCK"});
  const std::string warning =
      "the file system of . offers no locks; another run could change the data bank at the same "
      "time\n";
  {
    TempDir dir;
    PutKilledBetweenRenames(dir);
    RunResult exported = RunPelbank({"export"}, dir.path(), {}, noLocks);
    EXPECT_EQ(exported.exitStatus, 0) << exported.err;
    EXPECT_EQ(exported.out.find("CONCRETE"), std::string::npos) << exported.out;
    RunResult run = RunPeltori(dir.path(), ExitInput, noLocks);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "peltori: " + warning);
    EXPECT_NE(run.out.find(CompletedNotice), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("CONCRETE"), std::string::npos) << run.out;
    EXPECT_EQ(dir.read("PELNAM"), NewNames);
    EXPECT_EQ(dir.read("PELDAT"), NewValues);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
  {
    TempDir dir;
    PutKilledBetweenRenames(dir);
    TempDir table;
    table.write("in.csv", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,0.17,1090,640\n");
    RunResult import = RunPelbank({"import", table.pathOf("in.csv")}, dir.path(), {}, noLocks);
    EXPECT_EQ(import.exitStatus, 0) << import.err;
    EXPECT_EQ(import.err,
              "pelbank: " + warning + "pelbank: .: an interrupted save was completed\n");
    EXPECT_EQ(dir.read("PELNAM").substr(0, 100), NewNames.substr(0, 100));
    EXPECT_EQ(dir.read("PELNAM").substr(100, 5), "GAMMA");
    RunResult check = RunPelbank({"check"}, dir.path());
    EXPECT_EQ(check.out.find("error"), std::string::npos) << check.out;
  }
}

// In a directory its user may write and search but not list, no record can
// be found: the start says the bank cannot be saved and Exit begins no
// save, the import refuses, and the readers read as before with a warning,
// so the mixed bank of a save killed there is never made permanent.
TEST(UnsavableBank, InADirectoryThatCannotBeListedNoSaveIsBegun) {
  ProgramForUser peltori(PeltoriBinary());
  ProgramForUser pelbank(PelbankBinary());
  for (const ProgramForUser* program : {&peltori, &pelbank})
    if (!program->whyNot().empty()) GTEST_SKIP() << program->whyNot();
  if (peltori.user() == 0) GTEST_SKIP() << "needs root, to list as a user whom modes bind";
  TempDir dir;
  PutKilledBetweenRenames(dir);
  for (const std::string& file : dir.names())
    ASSERT_TRUE(GiveToProgramUser(peltori, dir.pathOf(file))) << file;
  ASSERT_TRUE(GiveToProgramUser(peltori, dir.path()));
  ASSERT_EQ(::chmod(dir.path().c_str(), 0300), 0);
  const std::string why =
      "cannot be saved: its directory cannot be listed, so a save could not be put right after "
      "a crash; ";

  RunResult run = RunProgram(peltori.command({}), dir.path(), ExitInput);
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err,
            "peltori: the data bank in . " + why + "changes cannot be kept\n" +
                "\r\nCannot open or create the file, File=PELNAM, Unit=8\r\n in _MAIN\r\n");

  TempDir table;
  ::chmod(table.path().c_str(), 0755);
  table.write("in.csv", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,0.17,1090,640\n");
  ::chmod(table.pathOf("in.csv").c_str(), 0644);
  RunResult import = RunProgram(pelbank.command({"import", table.pathOf("in.csv")}), dir.path());
  EXPECT_EQ(import.exitStatus, 2);
  EXPECT_EQ(import.out, "");
  // The table is checked against the bank as it reads (the mixed bank's
  // warning), then the import refused.
  const std::string unloaded =
      "PELDAT:2:1: warning: record 2 belongs to no material (PELNAM has 1) and is not loaded\n";
  EXPECT_EQ(import.err, unloaded + "pelbank: the data bank in . " + why + "nothing is imported\n");

  // A dry run reads as the other readers do, with their warning.
  RunResult dry =
      RunProgram(pelbank.command({"import", "--dry-run", table.pathOf("in.csv")}), dir.path());
  EXPECT_EQ(dry.exitStatus, 0) << dry.err;
  EXPECT_EQ(dry.err,
            "pelbank: .: warning: the directory cannot be listed; an interrupted save in it could "
            "not be found\n" +
                unloaded);
  EXPECT_NE(dry.out.find("dry run: PELNAM and PELDAT are not written\n"), std::string::npos)
      << dry.out;

  RunResult exported = RunProgram(pelbank.command({"export"}), dir.path());
  EXPECT_EQ(exported.exitStatus, 0);
  // Read as before (the mixed bank, which no record found tells apart),
  // and said first.
  EXPECT_EQ(exported.err.find("pelbank: .: warning: the directory cannot be listed; an "
                              "interrupted save in it could not be found\n"),
            0u)
      << exported.err;

  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(dir.read("PELNAM"), NewNames);
  EXPECT_EQ(dir.read("PELDAT"), OldValues);
  EXPECT_TRUE(dir.exists(Save.record()));
}

// An import into a bank that cannot be saved reads and checks its table
// first: a table with errors is told as anywhere else, a good one is
// refused, and a dry run still lists what it would change. The same
// import into a bank that can be saved is the measure of each.
TEST(UnsavableBank, AnImportIntoABankThatCannotBeSavedChecksItsTableFirst) {
  ProgramForUser pelbank(PelbankBinary());
  if (!pelbank.whyNot().empty()) GTEST_SKIP() << pelbank.whyNot();
  struct Case {
    const char* name;
    const char* table;
    bool dryRun;
    int status;
    bool refused;  // the refusal's line, after what the savable bank's import says
  };
  const Case cases[] = {
      {"bad table", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,x,1090,640\nDELTA,0.2,-5,640\n", false, 2,
       false},
      {"good table", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,0.17,1090,640\n", false, 2, true},
      {"good table, dry run", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,0.17,1090,640\n", true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir table;
    ::chmod(table.path().c_str(), 0755);
    table.write("in.csv", c.table);
    ::chmod(table.pathOf("in.csv").c_str(), 0644);
    std::vector<std::string> words = {"import"};
    if (c.dryRun) words.push_back("--dry-run");
    words.push_back(table.pathOf("in.csv"));

    TempDir savable;
    savable.write("PELNAM", OldNames);
    savable.write("PELDAT", OldValues);
    for (const std::string& file : {std::string("PELNAM"), std::string("PELDAT"), std::string()})
      ASSERT_TRUE(GiveToProgramUser(pelbank, file.empty() ? savable.path() : savable.pathOf(file)));
    TempDir dir;  // the same bank in a directory this user may not write
    dir.write("PELNAM", OldNames);
    dir.write("PELDAT", OldValues);
    for (const char* file : {"PELNAM", "PELDAT"}) ::chmod(dir.pathOf(file).c_str(), 0644);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);  // none but root may write it
    words.push_back(savable.path());
    RunResult measure = RunProgram(pelbank.command(words), "/");
    words.back() = dir.path();
    RunResult import = RunProgram(pelbank.command(words), "/");
    ::chmod(dir.path().c_str(), 0700);

    EXPECT_EQ(import.exitStatus, c.status) << import.err;
    if (c.refused) {
      EXPECT_EQ(measure.exitStatus, 0) << measure.err;
      EXPECT_EQ(import.out, "");
      EXPECT_EQ(import.err, measure.err + "pelbank: the data bank in " + dir.path() +
                                " cannot be saved: you may not write the directory of PELNAM; "
                                "nothing is imported\n");
    } else {
      EXPECT_EQ(import.exitStatus, measure.exitStatus);
      EXPECT_EQ(import.out, measure.out);
      EXPECT_EQ(import.err, measure.err);
      EXPECT_EQ(import.err.find("cannot be saved"), std::string::npos) << import.err;
    }
    EXPECT_EQ(dir.read("PELNAM"), OldNames);
    EXPECT_EQ(dir.read("PELDAT"), OldValues);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

// A save whose PELDAT rename fails and whose way back fails too keeps its
// record: the import says so and how it goes on, with the system's reason.
TEST(UnsavableBank, AnImportThatKeepsItsRecordSaysTheNextStartCompletesIt) {
  TempDir dir;
  dir.write("PELNAM", OldNames);
  dir.write("PELDAT", OldValues);
  TempDir table;
  table.write("in.csv", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,0.17,1090,640\n");
  RunResult import = RunPelbank(
      {"import", table.pathOf("in.csv")}, dir.path(), {},
      WithFaultInjector({"FAULT_CALL=rename", "FAULT_AT=2", "FAULT_EVERY=1", "FAULT_ERRNO=EIO"}));
  EXPECT_EQ(import.exitStatus, 2);
  EXPECT_EQ(import.out, "");
  EXPECT_EQ(import.err,
            "pelbank: PELDAT: the save failed after PELNAM was replaced: Input/output error; the "
            "next start of peltori or pelbank import completes it\n");
  RunResult next = RunPeltori(dir.path(), ExitInput);
  EXPECT_EQ(next.exitStatus, 0) << next.err;
  EXPECT_NE(next.out.find(CompletedNotice), std::string::npos) << next.out;
  EXPECT_EQ(dir.read("PELNAM").substr(0, 200), OldNames.substr(0, 200));
  EXPECT_EQ(dir.read("PELNAM").substr(200, 5), "GAMMA");
}

// Each end of a failed save names the system's reason: a save that failed
// before PELNAM was replaced, one that failed after it and keeps its record
// (the PELDAT rename and the way back both fail), and a save done whose
// second name could not be removed (the record kept beside it).
TEST(UnsavableBank, AFailedImportNamesTheReason) {
  struct Reason {
    const char* error;
    std::string text;
  };
  const std::vector<Reason> reasons = {{"ENOSPC", "No space left on device"},
                                       {"EROFS", "Read-only file system"},
                                       {"EIO", "Input/output error"}};
  struct End {
    const char* name;
    std::vector<std::string> faults;  // FAULT_ERRNO aside
    int status;
    std::string before, after;  // the line around the reason; "<old>": the second name
    size_t left;                // files beside PELNAM and PELDAT
  };
  const std::vector<End> ends = {
      {"failed",
       {"FAULT_CALL=rename", "FAULT_AT=1"},
       2,
       "pelbank: PELNAM: the save failed: Cannot put the new file in place of the old: ",
       "\n",
       0},
      {"failed after PELNAM was replaced",
       {"FAULT_CALL=rename", "FAULT_AT=2", "FAULT_EVERY=1"},
       2,
       "pelbank: PELDAT: the save failed after PELNAM was replaced: ",
       "; the next start of peltori or pelbank import completes it\n",
       3},
      {"second name not removed",
       {"FAULT_CALL=unlink", "FAULT_AT=1"},
       1,
       "pelbank: the data bank was saved, but ./<old> could not be removed: ",
       "\n",
       2},
  };
  for (const End& end : ends) {
    for (const Reason& reason : reasons) {
      SCOPED_TRACE(std::string(end.name) + ", " + reason.error);
      TempDir dir;
      dir.write("PELNAM", OldNames);
      dir.write("PELDAT", OldValues);
      TempDir table;
      table.write("in.csv", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,0.17,1090,640\n");
      std::vector<std::string> faults = end.faults;
      faults.push_back(std::string("FAULT_ERRNO=") + reason.error);
      RunResult import =
          RunPelbank({"import", table.pathOf("in.csv")}, dir.path(), {}, WithFaultInjector(faults));
      EXPECT_EQ(import.exitStatus, end.status);
      std::vector<std::string> names = dir.names();
      ASSERT_EQ(names.size(), 2 + end.left);
      std::string before = end.before;
      if (size_t old = before.find("<old>"); old != std::string::npos) {
        ASSERT_TRUE(names[2].ends_with(".old")) << names[2];
        before.replace(old, 5, names[2]);
      }
      EXPECT_EQ(import.err, before + reason.text + end.after);
      if (end.left == 0) {
        EXPECT_EQ(dir.read("PELNAM"), OldNames);
      }
    }
  }
}

// A bank file that the load cannot open is check's error with the
// system's reason.
TEST(UnsavableBank, ALoadFailureInCheckNamesTheReason) {
  struct Case {
    const char* at;  // the n-th open: PELNAM's, then PELDAT's
    const char* file;
  };
  for (const Case& c : {Case{"1", "PELNAM"}, Case{"2", "PELDAT"}}) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    dir.write("PELNAM", OldNames);
    dir.write("PELDAT", OldValues);
    RunResult check = RunPelbank(
        {"check"}, dir.path(), {},
        WithFaultInjector({"FAULT_CALL=open", std::string("FAULT_AT=") + c.at, "FAULT_ERRNO=EIO"}));
    EXPECT_EQ(check.exitStatus, 2);
    EXPECT_EQ(check.out, std::string(c.file) +
                             ":1:1: error: Cannot open or create the file: Input/output error\n");
  }
}

// The start's line for each reason a bank cannot be saved, through both
// programs, on a bank of two materials: peltori goes on to list, and its
// Exit ends with the failure report and writes nothing; pelbank import
// reads its table and refuses, and its dry run still lists. The file
// system's reason needs a read-only bind mount in a mount namespace of its
// own; the others a user whom modes bind (nobody, as root).
TEST(UnsavableBank, TheStartSaysWhyTheBankCannotBeSaved) {
  ProgramForUser peltori(PeltoriBinary());
  ProgramForUser pelbank(PelbankBinary());
  for (const ProgramForUser* program : {&peltori, &pelbank})
    if (!program->whyNot().empty()) GTEST_SKIP() << program->whyNot();
  if (peltori.user() == 0) GTEST_SKIP() << "needs root, to run as a user whom modes bind";
  const bool mounts = ::access("/usr/bin/unshare", X_OK) == 0;
  struct Case {
    const char* reason;
    std::vector<std::string> nobodys;  // "." for the directory
    mode_t directoryMode;
    bool readOnlyMount;
    std::string exitFailure;
  };
  const std::string cannotCreate = "Cannot open or create the file, File=PELNAM, Unit=8";
  const Case cases[] = {
      {"its file system is read-only", {".", "PELNAM", "PELDAT"}, 0755, true, cannotCreate},
      {"you may not write the directory of PELNAM",
       {"PELNAM", "PELDAT"},
       0755,
       false,
       cannotCreate},
      {"you may not write PELNAM", {".", "PELDAT"}, 0755, false, cannotCreate},
      {"you may not write PELDAT",
       {".", "PELNAM"},
       0755,
       false,
       "Cannot open or create the file, File=PELDAT, Unit=8"},
      {"its directory cannot be listed, so a save could not be put right after a crash",
       {".", "PELNAM", "PELDAT"},
       0300,
       false,
       cannotCreate},
  };
  TempDir table;
  ::chmod(table.path().c_str(), 0755);
  table.write("in.csv", "NAME,ZJOZZ,ZCOZZ,VMOZZ\nGAMMA,0.17,1090,640\n");
  ::chmod(table.pathOf("in.csv").c_str(), 0644);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    if (c.readOnlyMount && !mounts) {
      std::cout << "[ SKIPPED  ] " << c.reason << ": no unshare(1) for a mount namespace\n";
      continue;
    }
    TempDir dir;
    dir.write("PELNAM", OldNames);
    dir.write("PELDAT", OldValues);
    for (const std::string& file : c.nobodys)
      ASSERT_TRUE(GiveToProgramUser(peltori, file == "." ? dir.path() : dir.pathOf(file)));
    ASSERT_EQ(::chmod(dir.path().c_str(), c.directoryMode), 0);
    // Through a read-only bind of the directory over itself, in a mount
    // namespace of the run's own.
    const auto command = [&](const ProgramForUser& program, std::vector<std::string> arguments) {
      std::vector<std::string> line = program.command(arguments);
      if (!c.readOnlyMount) return line;
      std::vector<std::string> mounted = {"/usr/bin/unshare",
                                          "--mount",
                                          "--propagation",
                                          "private",
                                          "sh",
                                          "-c",
                                          "mount --bind -o ro \"$0\" \"$0\" && cd \"$0\" && "
                                          "exec \"$@\"",
                                          dir.path()};
      mounted.insert(mounted.end(), line.begin(), line.end());
      return mounted;
    };
    const std::string line = std::string("the data bank in . cannot be saved: ") + c.reason;

    RunResult run = RunProgram(command(peltori, {}), dir.path(), ExitInput);
    if (c.readOnlyMount && run.err.find("mount") == 0) {
      std::cout << "[ SKIPPED  ] " << c.reason << ": no read-only bind: " << run.err;
      continue;
    }
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(run.err, "peltori: " + line + "; changes cannot be kept\n\r\n" + c.exitFailure +
                           "\r\n in _MAIN\r\n");
    EXPECT_NE(run.out.find("GYPSUM BOARD"), std::string::npos) << run.out;  // listed

    RunResult import = RunProgram(command(pelbank, {"import", table.pathOf("in.csv")}), dir.path());
    EXPECT_EQ(import.exitStatus, 2);
    EXPECT_EQ(import.out, "");
    EXPECT_EQ(import.err, "pelbank: " + line + "; nothing is imported\n");
    RunResult dryRun =
        RunProgram(command(pelbank, {"import", "--dry-run", table.pathOf("in.csv")}), dir.path());
    EXPECT_EQ(dryRun.exitStatus, 0) << dryRun.err;
    EXPECT_NE(dryRun.out.find("GAMMA"), std::string::npos) << dryRun.out;

    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(dir.read("PELNAM"), OldNames);
    EXPECT_EQ(dir.read("PELDAT"), OldValues);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

}  // namespace
}  // namespace peltori::testing
