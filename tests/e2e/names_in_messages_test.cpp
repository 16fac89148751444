// A directory or file name in the messages of both programs: its control
// bytes written as \xNN and a backslash as \\, so that a name holding a line
// end cannot forge a line of a report, and one holding an ESC cannot drive
// the terminal that shows the messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

// A directory whose name holds a line end, an ESC sequence and a
// backslash, and the name as the messages write it.
struct HostileDirectory {
  TempDir base;
  const std::string path = base.path() + "/evil\nfake\x1B[2J\\";
  const std::string shown = base.path() + "/evil\\x0Afake\\x1B[2J\\\\";
  HostileDirectory() { EXPECT_EQ(::mkdir(path.c_str(), 0755), 0); }
  void write(const std::string& name, const std::string& bytes) const {
    int fd = ::open((path + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
};

TEST(NamesInMessages, PelbankEscapesDirectoriesAndFiles) {
  HostileDirectory dir;
  TempDir elsewhere;
  // A report of check, each line on its own.
  dir.write("PELNAM", Fixture("pelbank/PELNAM.three_materials"));
  dir.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  RunResult r = RunPelbank({"check", dir.path}, elsewhere.path());
  EXPECT_EQ(r.out, dir.shown +
                       "/PELDAT:3:1: error: no record for material 3 \"PVC\": PELNAM has 3 "
                       "materials, PELDAT only 2 records\n");
  EXPECT_EQ(r.exitStatus, 2);

  r = RunPelbank({"check", dir.path + "/gone"}, elsewhere.path());
  EXPECT_EQ(r.err, "pelbank: cannot enter the directory " + dir.shown +
                       "/gone: No such file or directory\n");
  EXPECT_EQ(r.exitStatus, 2);

  TempDir empty;
  r = RunPelbank({"export", empty.path() + "/\x1B]0;x\a"}, elsewhere.path());
  EXPECT_EQ(r.err, "pelbank: cannot enter the directory " + empty.path() +
                       "/\\x1B]0;x\\x07: No such file or directory\n");

  // The table's name in import's findings, and a table that is not there.
  dir.write("t\nable.csv", "NAME\n\"A\x1B\"\n");
  r = RunPelbank({"import", dir.path + "/t\nable.csv", elsewhere.path()}, elsewhere.path());
  EXPECT_EQ(r.err, dir.shown + "/t\\x0Aable.csv:2:3: error: a control byte (\\x1B) in the name\n" +
                       "pelbank: nothing is imported\n");
  EXPECT_EQ(r.exitStatus, 2);
  r = RunPelbank({"import", dir.path + "/no\ntable.csv", elsewhere.path()}, elsewhere.path());
  EXPECT_EQ(r.err,
            "pelbank: cannot open " + dir.shown + "/no\\x0Atable.csv: No such file or directory\n");
  EXPECT_EQ(r.exitStatus, 2);
}

// The bank's lock held by the test itself, as another run would hold it.
class LockHeld {
 public:
  explicit LockHeld(const std::string& directory)
      : fd_(::open((directory + "/PELNAM.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
  }
  ~LockHeld() { ::close(fd_); }
  LockHeld(const LockHeld&) = delete;
  LockHeld& operator=(const LockHeld&) = delete;

 private:
  int fd_;
};

TEST(NamesInMessages, BothProgramsEscapeTheDirectoryOfABankInUse) {
  HostileDirectory dir;
  TempDir elsewhere;
  dir.write("PELNAM", Fixture("pelbank/PELNAM.two_materials"));
  dir.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  elsewhere.write("in.csv", "NAME\nELM\n");
  LockHeld lock(dir.path);

  RunResult r = RunPelbank({"import", "in.csv", dir.path}, elsewhere.path());
  // The lock's holder is this test's own process.
  EXPECT_EQ(r.err, "pelbank: " + dir.shown + ": the data bank is in use by another run (process " +
                       std::to_string(::getpid()) + "); nothing is imported\n");
  EXPECT_EQ(r.exitStatus, 2);

  r = RunProgram({PeltoriBinary(), dir.path}, elsewhere.path(), "\n\nE\n");
  const std::string refusal =
      "peltori: the data bank in " + dir.shown + " is in use by another run";
  EXPECT_EQ(r.err.substr(0, refusal.size()), refusal) << r.err;
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);  // one line
  EXPECT_EQ(r.exitStatus, 4);
}

TEST(NamesInMessages, PeltoriEscapesADirectoryThatIsNotThere) {
  HostileDirectory dir;
  TempDir elsewhere;
  RunResult r = RunProgram({PeltoriBinary(), dir.path + "/gone"}, elsewhere.path());
  EXPECT_EQ(r.err, "peltori: " + dir.shown + "/gone: No such file or directory\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exitStatus, 2);
}

}  // namespace
}  // namespace peltori::testing
