// peltori's command line: DIR, --help, --version and the usage errors. Each
// run is the real build/peltori; a run that ends at its arguments shows no
// banner and creates nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/other_user.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

RunResult RunWith(const std::vector<std::string>& arguments, const TempDir& dir,
                  std::string_view input = {}) {
  std::vector<std::string> command{PeltoriBinary()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command, dir.path(), input);
}

void MakeDirectory(const TempDir& dir, const std::string& name) {
  ASSERT_EQ(::mkdir(dir.pathOf(name).c_str(), 0755), 0) << name;
}

// The names in the folder `path`, sorted.
std::vector<std::string> NamesIn(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string UsageFirstLine = "usage: peltori [DIR]\n";

TEST(Arguments, HelpShowsTheUsageOnStandardOutput) {
  for (const char* option : {"--help", "-h", "--he", "--version=1"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    RunResult run = RunWith({option}, dir);
    if (std::string(option) == "--version=1") {
      // A value for an option that takes none is a usage error.
      EXPECT_EQ(run.exitStatus, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_TRUE(
          run.err.starts_with("peltori: option '--version' takes no value\n" + UsageFirstLine))
          << run.err;
    } else {
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_TRUE(run.out.starts_with(UsageFirstLine)) << run.out;
      EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find("PELTORI"), std::string::npos) << "no banner";
      EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(dir.names().empty());
  }
}

TEST(Arguments, VersionShowsTheProgramsVersion) {
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"--version"}, {"--vers"}, {"missing", "--version"}}) {
    TempDir dir;
    RunResult run = RunWith(arguments, dir);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out, "peltori " PELTORI_VERSION "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(dir.names().empty());
  }
}

TEST(Arguments, AnythingElseIsAUsageErrorWithNothingCreated) {
  struct Case {
    std::vector<std::string> arguments;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {{"--foo"}, "unknown option '--foo'"},
      {{"-x"}, "unknown option '-x'"},
      {{"bank", "--foo", "--help"}, "unknown option '--foo'"},  // taken in order
      {{"bank", "other"}, "only one directory may be given"},
      {{"--", "bank", "other"}, "only one directory may be given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    TempDir dir;
    MakeDirectory(dir, "bank");
    MakeDirectory(dir, "other");
    RunResult run = RunWith(c.arguments, dir);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("peltori: " + c.problem + "\n" + UsageFirstLine)) << run.err;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"bank", "other"}));
    EXPECT_TRUE(NamesIn(dir.pathOf("bank")).empty());
    EXPECT_TRUE(NamesIn(dir.pathOf("other")).empty());
  }
}

// The word a usage error repeats is written with its control bytes as
// \xNN, a backslash as \\ and its quote as \': an ESC in it never reaches
// the terminal and a line end never forges a line of standard error.
TEST(Arguments, AUsageErrorEscapesTheWordItRepeats) {
  const std::pair<std::string, std::string> cases[] = {
      {"--\x1b[2J", "unknown option '--\\x1B[2J'"},
      {"--x\npeltori: saved", "unknown option '--x\\x0Apeltori: saved'"},
      {"-\x1b", "unknown option '-\\x1B'"},
      {"-\n", "unknown option '-\\x0A'"},
      {"--it's\\", "unknown option '--it\\'s\\\\'"},
  };
  for (const auto& [word, problem] : cases) {
    SCOPED_TRACE(problem);
    TempDir dir;
    RunResult run = RunWith({word}, dir);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with("peltori: " + problem + "\n" + UsageFirstLine)) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
    EXPECT_TRUE(dir.names().empty());
  }
}

TEST(Arguments, ADirectoryThatIsNotThereIsAnError) {
  TempDir dir;
  dir.write("file", "not a directory\n");
  struct Case {
    std::string argument;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"missing", "peltori: missing: No such file or directory\n"},
      {"file", "peltori: file: Not a directory\n"},
      {"missing/deeper", "peltori: missing/deeper: No such file or directory\n"},
      {"", "peltori: : No such file or directory\n"},
  };
  for (const Case& c : cases) {
    RunResult run = RunWith({c.argument}, dir);
    EXPECT_EQ(run.exitStatus, 2) << c.argument;
    EXPECT_EQ(run.out, "") << c.argument;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"file"});
    EXPECT_EQ(dir.read("file"), "not a directory\n");
  }
}

// DIR is usable when its user may search it, whether or not they may read
// it: a directory of mode 0300 holds a bank that both programs read, but in
// which no save is begun (a save's record could not be found there after a
// crash), one of mode 0600 is refused before anything is read or created.
// Run as a user whom the modes bind (root passes every check).
TEST(Arguments, DirIsUsableWhenItMayBeSearched) {
  struct Case {
    const char* program;  // "peltori" (start, list, Exit) or "pelbank" (check)
    mode_t mode;
    int status;
    std::string err;
    bool saved;            // by peltori: the same bytes, the bank's own save being canonical
    std::string out = "";  // pelbank check's report
  };
  const std::vector<Case> cases = {
      {"peltori", 0700, 0, "", true},
      {"peltori", 0300, 4,
       "peltori: the data bank in bank cannot be saved: its directory cannot be listed, so a "
       "save could not be put right after a crash; changes cannot be kept\n\r\nCannot open or "
       "create the file, File=PELNAM, Unit=8\r\n in _MAIN\r\n",
       false},
      {"peltori", 0600, 2, "peltori: bank: Permission denied\n", false},
      {"pelbank", 0700, 0, "", false},
      // A directory that cannot be listed cannot be searched for a save's record.
      {"pelbank", 0300, 1, "", false,
       "bank: warning: the directory cannot be listed; an interrupted save in it could not be "
       "found\n"},
      {"pelbank", 0600, 2, "pelbank: cannot enter the directory bank: Permission denied\n", false},
  };
  ProgramForUser peltori(PeltoriBinary());
  ProgramForUser pelbank(PelbankBinary());
  for (const ProgramForUser* program : {&peltori, &pelbank})
    if (!program->whyNot().empty()) GTEST_SKIP() << program->whyNot();
  // A bank pelbank check finds clean, in the bytes a save writes.
  const std::string names = Fixture("pelbank/PELNAM.two_materials");
  const std::string values = Fixture("pelbank/PELDAT.two_materials");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " on a directory of mode 0" +
                 std::to_string(c.mode >> 6) + std::to_string((c.mode >> 3) & 7) +
                 std::to_string(c.mode & 7));
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    MakeDirectory(dir, "bank");
    dir.write("bank/PELNAM", names);
    dir.write("bank/PELDAT", values);
    for (const char* path : {"bank", "bank/PELNAM", "bank/PELDAT"})
      ASSERT_TRUE(GiveToProgramUser(peltori, dir.pathOf(path))) << path;
    ASSERT_EQ(::chmod(dir.pathOf("bank").c_str(), c.mode), 0);
    const bool isPeltori = c.program == std::string("peltori");
    RunResult run = isPeltori ? RunProgram(peltori.command({"bank"}), dir.path(), "\n\nE\n")
                              : RunProgram(pelbank.command({"check", "bank"}), dir.path());
    ::chmod(dir.pathOf("bank").c_str(), 0700);
    EXPECT_EQ(run.exitStatus, c.status) << run.out << run.err;
    EXPECT_EQ(run.err, c.err);
    if (isPeltori && c.status != 2) {
      EXPECT_NE(run.out.find(" 1 PINE"), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(dir.read("bank/PELNAM"), names);
    EXPECT_EQ(dir.read("bank/PELDAT"), values);
    // The lock file a run of peltori leaves, and nothing else.
    std::vector<std::string> names{"PELDAT", "PELNAM"};
    if (isPeltori && c.status != 2) names.push_back("PELNAM.lock");
    EXPECT_EQ(NamesIn(dir.pathOf("bank")), names);
  }
}

// The same dialogue run with DIR and run inside DIR: the same screen, the
// same report, the same status and the same files, in DIR alone.
TEST(Arguments, TheBankInDirIsTheBankThatARunInsideDirKeeps) {
  const std::string names =
      std::string("OAK") + std::string(20, ' ') + "hard wood\r\n" + std::string(23, ' ') + "\r\n";
  struct Case {
    const char* what;
    std::string input;
    bool withValues;
  };
  const std::vector<Case> cases = {
      {"Exit saves the bank in DIR", "\n\nE\n", true},
      {"the failure report names PELDAT by its name alone", "\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir inside, outside;
    MakeDirectory(outside, "--bank");
    inside.write("PELNAM", names);
    outside.write("--bank/PELNAM", names);
    if (c.withValues) {
      inside.write("PELDAT", "    1.5000\r\n");
      outside.write("--bank/PELDAT", "    1.5000\r\n");
    }
    RunResult expected = RunPeltori(inside.path(), c.input);
    RunResult run = RunWith({"--", "--bank"}, outside, c.input);
    EXPECT_EQ(run.out, expected.out);
    EXPECT_EQ(run.err, expected.err);
    EXPECT_EQ(run.exitStatus, expected.exitStatus);
    EXPECT_EQ(run.exitStatus, c.withValues ? 0 : 4);
    if (!c.withValues) {
      EXPECT_NE(run.err.find(" File=PELDAT, Unit=8, Record=1"), std::string::npos) << run.err;
    }
    EXPECT_EQ(outside.names(), std::vector<std::string>{"--bank"});
    EXPECT_EQ(NamesIn(outside.pathOf("--bank")), NamesIn(inside.path()));
    for (const std::string& file : inside.names())
      EXPECT_EQ(outside.read("--bank/" + file), inside.read(file)) << file;
  }
}

}  // namespace
}  // namespace peltori::testing
