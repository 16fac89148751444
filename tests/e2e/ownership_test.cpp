// Whose files the save leaves: the new files keep the owner, group and
// mode of the old ones, and a file this user may not write is not replaced
// at all; a directory its user may not read is no failure of the save.
// Each needs root: to own files as another user, or to run as one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bank/bank_files.h"
#include "e2e/screens_and_files.h"
#include "place/bank_place.h"
#include "recio/failure_report.h"
#include "support/background_run.h"
#include "support/faulty_file_system.h"
#include "support/other_user.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "texts/bank_texts.h"

namespace peltori::testing {
namespace {

using namespace screens;

constexpr gid_t NoGroup = NobodyGroup;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(Ownership, ExitKeepsTheOwnerGroupAndModeOfTheOldFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the files another owner";
  TempDir dir;
  dir.write("PELNAM", WithLineEnds(NameFile({"ALPHA"}), "\n"));
  dir.write("PELDAT", WithLineEnds(ValueFile(1), "\n"));
  for (const char* file : {"PELNAM", "PELDAT"}) {
    ASSERT_EQ(::chown(dir.pathOf(file).c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(::chmod(dir.pathOf(file).c_str(), 0640), 0);
  }
  RunResult run = RunPeltori(dir.path(), "\n\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));  // a new file
  for (const char* file : {"PELNAM", "PELDAT"}) {
    struct stat st = StatOf(dir.pathOf(file));
    EXPECT_EQ(st.st_uid, Nobody) << file;
    EXPECT_EQ(st.st_gid, NoGroup) << file;
    EXPECT_EQ(st.st_mode & 07777, 0640u) << file;
  }
}

// The save, run in a child that is another user, on a bank one of whose
// files that user may not write, in a directory that user may write (so
// that only the file's own protection stands in the way).
TEST(Ownership, AFileThisUserMayNotWriteIsNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the save as another user";
  for (const char* locked : {"PELNAM", "PELDAT"}) {
    SCOPED_TRACE(locked);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string names = WithLineEnds(NameFile({"ALPHA"}), "\n");
    const std::string values = WithLineEnds(ValueFile(1), "\n");
    dir.write("PELNAM", names);
    dir.write("PELDAT", values);
    for (const char* file : {"PELNAM", "PELDAT"})
      ASSERT_EQ(::chown(dir.pathOf(file).c_str(), Nobody, NoGroup), 0);
    ASSERT_EQ(::chown(dir.pathOf(locked).c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(dir.pathOf(locked).c_str(), 0644), 0);

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (setgid(NoGroup) != 0 || setuid(Nobody) != 0) _exit(100);
      DataBank bank;
      bank.count = 1;
      bank.slot(1).name.assign("BETA");
      Unit unit{Unit::BankUnitNumber};
      BankFileNames files;
      files.directory = dir.path();
      IoStatus s = SaveDataBank(unit, files, bank);
      // 0: saved; otherwise 10 + the kind, and 1 more for the other file.
      _exit(s.ok() ? 0 : 10 + 2 * s.code() + (s.file == locked ? 0 : 1));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10 + 2 * static_cast<int>(IoFailure::CannotCreate))
        << "the save did not refuse " << locked << " with \"Cannot open or create the file\"";
    EXPECT_EQ(dir.read("PELNAM"), names);
    EXPECT_EQ(dir.read("PELDAT"), values);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

// A directory whose flush to disk fails (EIO) fails no save: both files are
// in place, nothing is left beside them, and the save tells it for the
// warning after it. A file system that cannot flush directories at all
// (EINVAL, ENOTSUP) counts as flushed: no failure and no warning.
TEST(Ownership, ADirectoryThatCannotBeFlushedIsAWarningAfterTheSave) {
  struct Case {
    int error;
    bool warned;
  };
  for (const Case& c : {Case{EIO, true}, Case{EINVAL, false}, Case{ENOTSUP, false}}) {
    SCOPED_TRACE("errno " + std::to_string(c.error));
    TempDir dir;
    dir.write("PELNAM", WithLineEnds(NameFile({"ALPHA"}), "\n"));
    dir.write("PELDAT", WithLineEnds(ValueFile(1), "\n"));
    FaultyFileSystem files;
    files.failErrno = c.error;
    files.alsoFails = [](const std::string& call, const std::string& name) {
      return call == "sync" && name == "directory";
    };
    BankFileNames names;
    names.directory = dir.path();
    const BankPlace place(names, files);
    DataBank bank;
    LoadNotices notices;
    Unit unit{Unit::BankUnitNumber};
    ASSERT_TRUE(LoadDataBank(unit, place, bank, notices).ok());
    SaveWarnings warnings;
    IoStatus saved = SaveDataBank(unit, place, bank, &warnings);
    EXPECT_TRUE(saved.ok()) << FailureText(saved.kind);
    EXPECT_EQ(warnings.directoryNotFlushed, c.warned);
    EXPECT_TRUE(warnings.notRemoved.empty());
    EXPECT_EQ(dir.read("PELNAM"), NameFile({"ALPHA"}));
    EXPECT_EQ(dir.read("PELDAT"), ValueFile(1));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
  EXPECT_EQ(DirectoryNotFlushedWarning("peltori"),
            "peltori: the data bank was saved, but its directory could not be flushed to disk\n");
}

}  // namespace
}  // namespace peltori::testing
