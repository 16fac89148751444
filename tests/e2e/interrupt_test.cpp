// The interrupt key, and SIGTERM and SIGHUP from outside, wherever the
// program waits and while it saves: it ends at once with exit status 1 and
// no report, ends the screen's line, and leaves the bank files byte for
// byte as they were, with nothing beside them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "commit/armed_save.h"
#include "commit/replacement_file.h"
#include "e2e/screens_and_files.h"
#include "place/bank_place.h"
#include "support/background_run.h"
#include "support/fault_injector.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/typed.h"

namespace peltori::testing::interrupts {
namespace {

using namespace screens;

// How the program is stopped.
struct Stop {
  const char* what;
  int signal;  // 0: the interrupt key typed on the terminal
};
const Stop Stops[] = {{"interrupt key", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// Limits only for a program that is stuck: a slow machine never meets them.
constexpr std::chrono::seconds Generous(60);

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void StopProgram(PtySession& pty, const Stop& stop) {
  if (stop.signal == 0)
    pty.interrupt();
  else
    pty.sendSignal(stop.signal);
}

// What the screen ends with once the program has stopped where it showed
// `prompt`: the terminal's echo of the key, then the line end the program
// writes.
std::string ScreenEnd(const std::string& prompt, const Stop& stop) {
  return prompt + (stop.signal == 0 ? "^C" : "") + "\r\n";
}

// ---- At a prompt --------------------------------------------------------------

// A kind of prompt: the lines that lead to it, typed ahead in one go, and
// the screen text (as the terminal shows it) that appears, once, when the
// program waits there. The terminal echoes the typed lines as they come,
// before the program reads them, so nothing follows that text on the
// screen until the program is stopped.
struct PromptCase {
  const char* kind;
  std::vector<std::string> lines;
  std::string shown;
};

std::vector<std::string> Then(std::vector<std::string> lines,
                              const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

const std::vector<std::string> ToTheMenu = {"", ""};
const std::vector<std::string> ToTheValues = Then(ToTheMenu, {"A", "NEW", "Y", "NEW COMMENT", "Y"});

std::vector<std::string> ToTheCorrections() {
  std::vector<std::string> lines = ToTheValues;
  for (int item = 1; item <= 20; ++item) lines.push_back(std::to_string(item));
  return Then(lines, {"", "Y"});  // the sheet's pause; Y to " Any corrections?"
}

// The menu and the first pause are the terminal tests' own.
const std::vector<PromptCase>& PromptCases() {
  static const std::vector<PromptCase> cases = {
      // After a confirmed deletion: a change in memory that must not reach the files.
      {"pause", Then(ToTheMenu, {"D", "1", "Y"}),
       "\r\n" + Entry(1, "BETA").substr(1) + "\r\nPress \"RETURN\" <CR> to continue"},
      {"yes/no question", Then(ToTheMenu, {"D", "1"}), "Proceed with deletion? Ans (Y/N)"},
      {"name", Then(ToTheMenu, {"A"}), "THE NAME SHOULD START IN COLUMN 1.\r\n\r\n"},
      {"comment", Then(ToTheMenu, {"A", "NEW", "Y"}), "Enter new comments (75 charactrs max)"},
      {"material number", Then(ToTheMenu, {"C"}),
       "Enter the number of the material whose data is to be changed."},
      {"value", ToTheValues, "THE FORMAT IS F15.5\r\n"},
      {"correction pair", ToTheCorrections(), "Enter 0,0 to end changes."},
  };
  return cases;
}

TEST(Interrupted, AtEveryKindOfPromptEndsWithStatus1AndLeavesTheFiles) {
  for (const PromptCase& c : PromptCases()) {
    int tried = 0;
    for (const Stop& stop : Stops) {
      SCOPED_TRACE(std::string(c.kind) + ", " + stop.what);
      TempDir dir;
      PutLfBank(dir);
      const auto before = Snapshot(dir);
      PtySession pty(dir.path());
      pty.type(Typed(c.lines, TerminalEnter));
      ASSERT_TRUE(pty.waitFor(c.shown, Generous)) << pty.screen();
      StopProgram(pty, stop);
      EXPECT_EQ(pty.waitExit(Generous), 1) << pty.screen();
      EXPECT_EQ(pty.signal(), 0);
      ++tried;
      const std::string& screen = pty.screen();
      EXPECT_EQ(screen.find(c.shown), screen.rfind(c.shown)) << "shown more than once";
      EXPECT_TRUE(EndsWith(screen, ScreenEnd(c.shown, stop))) << screen;
      EXPECT_EQ(screen.find("in _MAIN"), std::string::npos) << screen;  // no report
      EXPECT_EQ(Snapshot(dir), before);
    }
    std::printf("[ figures  ] %-16s interrupts tried: %d\n", c.kind, tried);
  }
}

// ---- During the save ----------------------------------------------------------

// The first rename of the save waits; the stop comes while it waits, with
// both temporaries written and flushed and the old name file kept under a
// second name. The old bank stays whole and nothing is left beside it.
TEST(Interrupted, WhileTheSaveWaitsAtItsFirstRenameLeavesTheOldBankAlone) {
  for (const Stop& stop : Stops) {
    SCOPED_TRACE(stop.what);
    TempDir counts;
    TempDir dir;
    PutLfBank(dir);
    const auto before = Snapshot(dir);
    const std::string countFile = counts.pathOf("calls");
    PtySession pty(dir.path(),
                   WithFaultInjector({"FAULT_CALL=rename", "FAULT_AT=1", "FAULT_DELAY_MS=600000",
                                      "FAULT_COUNT_FILE=" + countFile}));
    pty.type(Typed(ToTheMenu, TerminalEnter));
    const std::string menuPrompt = "Enter your choice: A, C, D, E, S or V";
    ASSERT_TRUE(pty.waitFor(menuPrompt, Generous)) << pty.screen();
    pty.typeLine("E");
    // Waits for the program to reach the rename, however long the writing
    // and flushing before it take.
    ASSERT_GT(WaitForCall(countFile, "rename", 1), 0u) << "the save never reached its rename";
    StopProgram(pty, stop);
    EXPECT_EQ(pty.waitExit(Generous), 1) << pty.screen();
    EXPECT_EQ(pty.signal(), 0);
    // Exit ended the screen's line before the save began: the stop comes
    // on a fresh line, which the program leaves as it is.
    const std::string shownBeforeStop = menuPrompt + "E\r\n\r\n";
    EXPECT_TRUE(EndsWith(pty.screen(), shownBeforeStop + (stop.signal == 0 ? "^C" : "")))
        << pty.screen();
    EXPECT_EQ(pty.screen().find("in _MAIN"), std::string::npos);
    EXPECT_EQ(Snapshot(dir), before);  // the old bank, and no temporary or second name
  }
}

// ---- The instant after a rename -----------------------------------------------

// A save of this process set up by hand up to its renames: the old bank in
// `dir`, the save's own replacement files with the new bank written into
// their temporaries, the old name file kept under its second name. `ready`
// tells that every step succeeded.
struct SaveAtItsRenames {
  static constexpr const char* Id = "0123456789abcdef";
  const std::string newNames = NameFile({"BETA"});
  const std::string newValues = ValueFile(1, 2);
  const std::string secondName = std::string("PELNAM.") + Id + ".old";
  TempDir dir;
  BankFileNames files;
  std::optional<BankPlace> place;
  std::optional<ReplacementFile> names;
  std::optional<ReplacementFile> values;
  bool ready = false;

  SaveAtItsRenames() {
    PutLfBank(dir);
    files.directory = dir.path();
    place.emplace(files);
    names.emplace(*place, place->nameFile(), 8, Id);
    values.emplace(*place, place->valueFile(), 8, Id);
    if (!names->created().ok() || !values->created().ok()) return;
    dir.write(names->temporaryName(), newNames);
    dir.write(values->temporaryName(), newValues);
    ready = names->keepOriginal().ok();
  }
};

// A signal may come right after the system has made one of the save's
// renames and before the save has taken note of it. No call of the
// program's lies in that instant for the fault injector to stop at, so the
// instant is set up here, in this process: the save's own replacement
// files, the rename made by hand as the system would have made it, then
// what the signal handler does. The new bank has begun to replace the old
// one, so it must be the whole new bank that stays.
TEST(InterruptedRightAfterARename, LeavesTheWholeNewBank) {
  for (const char* renamed : {"PELNAM", "PELDAT"}) {
    SCOPED_TRACE(std::string("signal right after the rename of ") + renamed);
    SaveAtItsRenames save;
    ASSERT_TRUE(save.ready);
    const TempDir& dir = save.dir;
    BeginRenames();
    if (renamed == std::string("PELNAM")) {
      ASSERT_EQ(
          ::rename(dir.pathOf(save.names->temporaryName()).c_str(), dir.pathOf("PELNAM").c_str()),
          0);
    } else {
      ASSERT_TRUE(save.names->commit().ok());
      ASSERT_EQ(
          ::rename(dir.pathOf(save.values->temporaryName()).c_str(), dir.pathOf("PELDAT").c_str()),
          0);
    }
    EXPECT_EQ(AbandonSaveFromSignal(), InterruptedSave::Completed);
    EndRenames(false);
    EXPECT_EQ(dir.read("PELNAM"), save.newNames);
    EXPECT_EQ(dir.read("PELDAT"), save.newValues);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
  }
}

// A signal while a failed save puts the old name file back from its second
// name (the rename of the new value file having failed), or once it has
// failed to, set up here in this process as above. Where the handler can
// put it back, or the save just did, the old bank stands alone; where that
// rename fails too, or failed in the save, the new values' temporary and
// the old names' second name stay for the next start, which completes the
// save.
TEST(InterruptedWhileTheOldNamesGoBack, UndoesOrLeavesTheSaveForTheNextStart) {
  enum class Before { Nothing, RenamedBack, NamesReplacedByADirectory, WayBackFailed };
  const struct {
    const char* what;
    Before before;
    InterruptedSave told;
  } cases[] = {
      {"the second name still to be renamed back", Before::Nothing, InterruptedSave::Undone},
      {"the second name renamed back just before", Before::RenamedBack, InterruptedSave::Undone},
      {"the rename back failing", Before::NamesReplacedByADirectory,
       InterruptedSave::CouldNotComplete},
      {"after the save's own way back failed", Before::WayBackFailed,
       InterruptedSave::CouldNotComplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveAtItsRenames save;
    ASSERT_TRUE(save.ready);
    const TempDir& dir = save.dir;
    BeginRenames();
    ASSERT_TRUE(save.names->commit().ok());
    if (c.before == Before::WayBackFailed) {
      KeepForNextStart();
      EndRenames(false);
    } else {
      MarkRestoring(true);
    }
    if (c.before == Before::RenamedBack) {
      ASSERT_EQ(::rename(dir.pathOf(save.secondName).c_str(), dir.pathOf("PELNAM").c_str()), 0);
    }
    if (c.before == Before::NamesReplacedByADirectory) {
      ASSERT_EQ(::unlink(dir.pathOf("PELNAM").c_str()), 0);
      ASSERT_EQ(::mkdir(dir.pathOf("PELNAM").c_str(), 0755), 0);
      dir.write("PELNAM/inside", "");
    }
    EXPECT_EQ(AbandonSaveFromSignal(), c.told);
    MarkRestoring(false);
    EndRenames(false);
    DisarmKeptOriginal();
    EXPECT_EQ(dir.read("PELDAT"), LfValueFile);
    if (c.told == InterruptedSave::Undone) {
      EXPECT_EQ(dir.read("PELNAM"), LfNameFile);
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
    } else {
      EXPECT_EQ(dir.read(save.values->temporaryName()), save.newValues);
      EXPECT_EQ(dir.read(save.secondName), LfNameFile);
    }
  }
}

}  // namespace
}  // namespace peltori::testing::interrupts

namespace peltori::testing::interrupts {
namespace {

// A program started with the interrupt and hang-up signals ignored (in the
// background, under nohup) keeps them ignored: they do not end it, and the
// dialogue goes on to its Exit.
TEST(StartedWithSignalsIgnored, KeepsThemIgnored) {
  TempDir dir;
  TempDir scratch;
  // The input is a FIFO, written only once the signals have been sent.
  const std::string input = scratch.pathOf("input");
  ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
  BackgroundRun run;
  run.binary = PeltoriBinary();
  run.directory = dir.path();
  run.ignoredSignals = {SIGINT, SIGHUP};
  run.input = input;
  run.output = scratch.pathOf("out");
  const pid_t pid = StartInBackground(run);
  KillUnlessEnded guard(pid);
  // Open for reading too, so that a write finds a reader (no SIGPIPE) even
  // when the program has ended.
  const int answers = ::open(input.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(answers, 0);
  // The first pause shows once the handlers are set up: the signals come
  // when the program would have caught them, had it not kept them ignored.
  ASSERT_TRUE(WaitForText(run.output, "Press \"RETURN\"", pid)) << scratch.read("out");
  kill(pid, SIGINT);
  kill(pid, SIGHUP);
  const char typed[] = "\nE\n";
  ASSERT_EQ(write(answers, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
  close(answers);
  const RunEnd end = WaitForEnd(pid);
  EXPECT_EQ(end.signal, 0) << "ended by signal " << end.signal;
  EXPECT_EQ(end.exitStatus, 0);
  EXPECT_EQ(dir.read("PELNAM"), std::string(23, ' ') + "\r\n");
}

}  // namespace
}  // namespace peltori::testing::interrupts
