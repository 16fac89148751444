// Readers never see a mixed pair: pelbank check and export take no lock,
// and read the files again when a save put new ones in place while they
// read; after a few tries they give up and say so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pelbank/bank_access.h"
#include "support/fault_injector.h"
#include "support/holding_run.h"
#include "support/planted_save.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

// Every open of a bank file finds it put anew, as a save puts it, from the
// `from`-th open on: one such open makes a reader read again; opens that
// keep finding new files make it give up.
std::vector<std::string> RenewedAtOpen(int from, bool every) {
  std::vector<std::string> settings{"FAULT_CALL=open", "FAULT_AT=" + std::to_string(from),
                                    "FAULT_RENEW=1"};
  if (every) settings.push_back("FAULT_EVERY=1");
  return WithFaultInjector(settings);
}

TEST(PelbankReaders, ReadAgainWhenASaveCameBetweenAndGiveUpWhenSavesGoOn) {
  TempDir dir;
  const std::string names = Fixture("pelbank/PELNAM.two_materials");
  const std::string values = Fixture("pelbank/PELDAT.two_materials");
  dir.write("PELNAM", names);
  dir.write("PELDAT", values);
  const std::string exported = RunPelbank({"export"}, dir.path()).out;
  ASSERT_NE(exported.find("PINE"), std::string::npos);

  for (const char* command : {"check", "export", "diff"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> arguments{command};
    if (std::string(command) == "diff") arguments.insert(arguments.end(), {".", "."});
    // Once, at the first open: the second reading finds the files as they stay.
    RunResult r = RunPelbank(arguments, dir.path(), {}, RenewedAtOpen(1, false));
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(command) == "export" ? exported : "");
    // At every open: the reader gives up, and says nothing of the bank.
    r = RunPelbank(arguments, dir.path(), {}, RenewedAtOpen(1, true));
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "pelbank: the data bank is being saved; try again\n");
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(dir.read("PELNAM"), names);
  EXPECT_EQ(dir.read("PELDAT"), values);
}

// Exports during many real saves (pelbank import in a loop, each save
// giving every material the comment "GEN k" and the density k): every
// export shows one save's names with the same save's values, or gives up.
// Each export starts right after a save has ended, while the next one
// begins, and each of its opens waits a little, so the exports meet saves
// however fast or slow the machine is;
// once the saves stop, an export reads the bank.
TEST(PelbankReaders, ExportDuringManySavesNeverReadsAMixedPair) {
  constexpr int Materials = 5;
  constexpr int Exports = 100;
  TempDir dir, tables;
  for (int k = 1; k <= 9; ++k) {
    std::string csv = "NAME,COMMENT,VMOZZ\n";
    for (int m = 1; m <= Materials; ++m)
      csv += "M" + std::to_string(m) + ",GEN " + std::to_string(k) + "," + std::to_string(k) + "\n";
    tables.write("gen" + std::to_string(k) + ".csv", csv);
  }
  ASSERT_EQ(RunPelbank({"import", tables.pathOf("gen1.csv"), dir.path()}, tables.path()).exitStatus,
            0);

  // The saver says each save's end on `saved`, and stops when `stop` is closed.
  int saved[2], stop[2];
  ASSERT_EQ(::pipe2(saved, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(stop, O_CLOEXEC), 0);
  const std::string pelbank = PelbankBinary();
  pid_t saver = ::fork();
  ASSERT_GE(saver, 0);
  if (saver == 0) {
    ::close(saved[0]);
    ::close(stop[1]);
    for (int i = 0;; ++i) {
      struct pollfd stopped {
        stop[0], POLLIN, 0
      };
      if (::poll(&stopped, 1, 0) != 0) ::_exit(0);
      std::string table = tables.pathOf("gen" + std::to_string(i % 9 + 1) + ".csv");
      pid_t child = ::fork();
      if (child == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execl(pelbank.c_str(), "pelbank", "import", table.c_str(), dir.path().c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      const char mark = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? '+' : '!';
      if (::write(saved[1], &mark, 1) != 1) ::_exit(1);
    }
  }
  ::close(saved[1]);
  ::close(stop[0]);

  // Every open of the export waits a little, so that a save's renames fall
  // between the reads of its two files more often than not.
  const std::vector<std::string> slowOpens =
      WithFaultInjector({"FAULT_CALL=open", "FAULT_AT=1", "FAULT_EVERY=1", "FAULT_DELAY_MS=2"});
  // The generation an export shows, or 0 when it gave up; a failure when
  // its rows mix generations or it fails otherwise.
  auto exportedGeneration = [&](int& mixed) -> char {
    RunResult r = RunPelbank({"export", dir.path()}, tables.path(), {}, slowOpens);
    if (r.exitStatus == 2 && r.err == "pelbank: the data bank is being saved; try again\n")
      return 0;
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    size_t at = r.out.find("\"GEN ");
    if (at == std::string::npos) {
      ADD_FAILURE() << r.out;
      return 0;
    }
    // One generation throughout: in every comment and every density.
    char k = r.out[at + 5];
    std::string comment = std::string("\"GEN ") + k;
    std::string density = std::string(",.00000E+00,.00000E+00,.") + k + "0000E+01,";
    size_t rows = 0;
    for (size_t line = r.out.find('\n') + 1; line < r.out.size();
         line = r.out.find('\n', line) + 1) {
      std::string row = r.out.substr(line, r.out.find('\n', line) - line);
      ++rows;
      if (row.find(comment) == std::string::npos || row.find(density) == std::string::npos) ++mixed;
    }
    EXPECT_EQ(rows, size_t(Materials)) << r.out;
    return k;
  };

  int refused = 0, mixed = 0, failedSaves = 0;
  for (int i = 0; i < Exports; ++i) {
    char mark = 0;
    ASSERT_EQ(::read(saved[0], &mark, 1), 1) << "the saver ended";
    if (mark != '+') ++failedSaves;
    if (exportedGeneration(mixed) == 0) ++refused;
  }
  ::close(stop[1]);
  char mark = 0;
  while (::read(saved[0], &mark, 1) == 1)
    if (mark != '+') ++failedSaves;
  ::close(saved[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(saver, &status, 0), saver);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // With no save under way, the reader reads the bank.
  EXPECT_NE(exportedGeneration(mixed), 0) << "an export with no save under way gave up";
  RecordProperty("refused", refused);
  std::printf(
      "%d exports, each right after a save: %d gave up (being saved), %d rows of mixed "
      "pairs\n",
      Exports, refused, mixed);
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(failedSaves, 0);
}

// A save's record beside the bank while a run holds the lock is a save
// under way, however long it stands there: the readers never read the bank as a
// dead save's, and give up instead.
TEST(PelbankReaders, WhileTheLockIsHeldASavesFileBesideTheBankIsASaveUnderWay) {
  TempDir dir;
  dir.write("PELNAM", Fixture("pelbank/PELNAM.two_materials"));
  dir.write("PELDAT", Fixture("pelbank/PELDAT.two_materials"));
  HoldingRun holder(dir.path());
  ASSERT_TRUE(holder.started());
  // The record of a save, and its first temporary: a save under way.
  const PlantedSave save;
  dir.write(save.record(), save.recordText(dir, false));
  dir.write(save.nameTemporary(), Fixture("pelbank/PELNAM.two_materials"));
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"export"}, std::vector<std::string>{"check"}}) {
    SCOPED_TRACE(command.front());
    RunResult run = RunPelbank(command, dir.path());
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, pelbank::BeingSaved);
  }
  holder.kill();
}

}  // namespace
}  // namespace peltori::testing
