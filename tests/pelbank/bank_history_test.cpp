// The README's recipe for a bank's history in git, tried for real: a
// scratch repository with real git, commits of a bank made by pelbank
// import, and doc/bank_history.sh telling each commit's changes through
// pelbank diff. Skips where there is no git.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

const std::string Git = "/usr/bin/git";

class BankHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(Git.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << Git << " to try the recipe";
    git({"init", "-q", "."});
  }
  // git in the repository, with fixed names and dates and no outside
  // configuration, so that every run makes the same commits.
  RunResult git(std::vector<std::string> arguments, const std::string& date = "2026-12-01") {
    arguments.insert(arguments.begin(), Git);
    RunResult r = RunProgram(arguments, repo.path(), {}, environment(date));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return r;
  }
  std::vector<std::string> environment(const std::string& date) const {
    std::string when = date + "T12:00:00Z";
    return {"HOME=" + home.path(),     "GIT_CONFIG_NOSYSTEM=1",       "GIT_AUTHOR_NAME=Engineer",
            "GIT_AUTHOR_EMAIL=e@x",    "GIT_COMMITTER_NAME=Engineer", "GIT_COMMITTER_EMAIL=e@x",
            "GIT_AUTHOR_DATE=" + when, "GIT_COMMITTER_DATE=" + when,  "PELBANK=" + PelbankBinary()};
  }
  void import(const std::string& csv, const std::string& bank = "bank") {
    tables.write("in.csv", csv);
    RunResult r = RunPelbank({"import", tables.pathOf("in.csv"), repo.pathOf(bank)}, repo.path());
    ASSERT_EQ(r.exitStatus, 0) << r.err;
  }
  std::string shortHash(const std::string& revision, const std::string& repository = ".") {
    std::string hash = git({"-C", repository, "rev-parse", "--short", revision}).out;
    return hash.substr(0, hash.find('\n'));
  }
  RunResult history(const std::vector<std::string>& arguments, const std::string& directory) {
    std::vector<std::string> command = {"/bin/bash", script};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProgram(command, directory, {}, environment(""));
  }
  const std::string script = std::string(PELTORI_FIXTURES) + "/../../doc/bank_history.sh";
  TempDir repo, home, tables;
};

TEST_F(BankHistory, EachCommitOfTheBankWithItsChanges) {
  ASSERT_EQ(::mkdir(repo.pathOf("bank").c_str(), 0755), 0);
  import("NAME,ZJOZZ,ZCOZZ,VMOZZ\nPINE,0.14,2850,640\nOAK,0.17,2380,800\n");
  git({"add", "bank"});
  git({"commit", "-q", "-m", "two woods"});
  import("NAME,ZCOZZ\nPINE,2.85\n");  // a unit slip, committed
  git({"commit", "-q", "-a", "-m", "PINE in kJ"}, "2026-12-02");
  repo.write("notes.txt", "not the bank\n");
  git({"add", "notes.txt"});
  git({"commit", "-q", "-m", "notes"}, "2026-12-03");
  import("NAME,ZCOZZ\nPINE,2850\nPVC,1000\n");
  git({"commit", "-q", "-a", "-m", "PINE mended, PVC"}, "2026-12-04");

  RunResult r = history({"bank"}, repo.path());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, shortHash("HEAD") +
                       " 2026-12-04 PINE mended, PVC\n"
                       "  changed: \"PINE\": ZCOZZ SPECIFIC HEAT (J/KG DEG) .28500E+01 -> "
                       ".28500E+04\n"
                       "  added: 3 \"PVC\"\n" +
                       shortHash("HEAD~2") +
                       " 2026-12-02 PINE in kJ\n"
                       "  changed: \"PINE\": ZCOZZ SPECIFIC HEAT (J/KG DEG) .28500E+04 -> "
                       ".28500E+01\n" +
                       shortHash("HEAD~3") +
                       " 2026-12-01 two woods\n"
                       "  added: 1 \"PINE\"\n"
                       "  added: 2 \"OAK\"\n");

  // From inside the bank's directory, with git log's own options.
  r = history({".", "-1"}, repo.pathOf("bank"));
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), shortHash("HEAD") + " 2026-12-04 PINE mended, PVC");
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3);
}

// Each bank's history holds its own commits and no other, whatever its
// directory's name: one that git would take as a wildcard pattern (which
// `my bank1` beside it matches) or as an exclude (which every other path
// matches), or one that holds a line end.
TEST_F(BankHistory, ADirectoryNameIsTakenAsItIs) {
  struct Case {
    std::string bank;
    std::string material;
  };
  const std::vector<Case> cases = {
      {"my bank[1]", "PINE"}, {"my bank1", "OAK"},       {":!x", "PMMA"},
      {"x", "STEEL"},         {"line\nend", "CONCRETE"}, {"end\n", "GLASS"},
  };
  std::vector<std::string> hashes;
  for (const Case& c : cases) {
    ASSERT_EQ(::mkdir(repo.pathOf(c.bank).c_str(), 0755), 0) << c.bank;
    import("NAME,ZJOZZ,ZCOZZ,VMOZZ\n" + c.material + ",0.14,2850,640\n", c.bank);
    git({"add", "--", c.bank});
    git({"commit", "-q", "-m", c.material});
    hashes.push_back(shortHash("HEAD"));
  }
  repo.write("notes.txt", "not a bank\n");
  git({"add", "notes.txt"});
  git({"commit", "-q", "-m", "notes"});
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    RunResult r = history({c.bank}, repo.path());
    EXPECT_EQ(r.err, "") << c.bank;
    EXPECT_EQ(r.exitStatus, 0) << c.bank;
    EXPECT_EQ(r.out,
              hashes[i] + " 2026-12-01 " + c.material + "\n  added: 1 \"" + c.material + "\"\n")
        << c.bank;
  }
}

// A repository whose own directory's name ends in a line end, its bank at
// its top, told from inside.
TEST_F(BankHistory, ARepositoryWhoseNameEndsInALineEnd) {
  const std::string top = repo.pathOf("bank\n");
  ASSERT_EQ(::mkdir(top.c_str(), 0755), 0);
  git({"-C", top, "init", "-q", "."});
  import("NAME,ZJOZZ,ZCOZZ,VMOZZ\nPINE,0.14,2850,640\n", "bank\n");
  git({"-C", top, "add", "PELNAM", "PELDAT"});
  git({"-C", top, "commit", "-q", "-m", "PINE"});
  RunResult r = history({}, top);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, shortHash("HEAD", top) + " 2026-12-01 PINE\n  added: 1 \"PINE\"\n");
}

// What git tells of a commit is written as the programs write outside text:
// an ESC (which would drive the terminal), a carriage return and a TAB as
// \xNN, a backslash doubled. (git itself joins the subject's lines.)
TEST_F(BankHistory, ASubjectIsWrittenEscaped) {
  ASSERT_EQ(::mkdir(repo.pathOf("bank").c_str(), 0755), 0);
  import("NAME,ZJOZZ,ZCOZZ,VMOZZ\nPINE,0.14,2850,640\n");
  git({"add", "bank"});
  git({"commit", "-q", "-m", "PINE \x1b[31mred\x1b[0m\nin\rJ/kg\tK \\ ok"});
  RunResult r = history({"bank"}, repo.path());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, shortHash("HEAD") +
                       " 2026-12-01 PINE \\x1B[31mred\\x1B[0m in\\x0DJ/kg\\x09K \\\\ ok\n"
                       "  added: 1 \"PINE\"\n");
}

}  // namespace
}  // namespace peltori::testing
