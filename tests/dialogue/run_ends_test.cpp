// Every end of the dialogue's run goes through the session's RunEnd: the
// whole start and dialogue run in a forked child of the test, on a bank in
// a temporary directory, with a RunEnd that throws. The child tells the
// test how the run ended and what it wrote; a run that ended the process
// itself (EndRun, std::exit, _exit around the session's end) tells nothing,
// and the child's own status shows the end it took instead.
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogue/in_process.h"
#include "dialogue/start.h"
#include "support/bank_fixtures.h"
#include "support/faulty_file_system.h"
#include "support/planted_save.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

// The child's status once it has told the test how the run ended.
constexpr int Told = 77;

struct ChildEnd {
  int childStatus = -1;  // the child's exit status; -1 when a signal killed it
  bool throughSession = false;
  int status = -1;  // the status the run ended with, through the session
  std::string standardError;
  std::string screen;
};

void WriteString(int fd, const std::string& text) {
  const std::string length = std::to_string(text.size()) + "\n";
  (void)!::write(fd, length.data(), length.size());
  (void)!::write(fd, text.data(), text.size());
}

bool ReadString(const std::string& all, size_t& at, std::string& text) {
  const size_t newline = all.find('\n', at);
  if (newline == std::string::npos) return false;
  const size_t length = std::stoul(all.substr(at, newline - at));
  if (newline + 1 + length > all.size()) return false;
  text = all.substr(newline + 1, length);
  at = newline + 1 + length;
  return true;
}

// Runs the whole dialogue in `dir` in a child, `typed` on its keyboard and
// every file call through `files`.
ChildEnd RunInChild(const TempDir& dir, const std::string& typed, FileSystem& files) {
  int pipeEnds[2];
  ChildEnd end;
  if (::pipe(pipeEnds) != 0) {
    ADD_FAILURE() << "no pipe";
    return end;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    InProcessDialogue dialogue(typed);
    const StepEnd step =
        dialogue.run([&](Session& session) { RunDialogue(session, dir.path(), files); });
    const std::string status = step.runEnded ? std::to_string(step.status) : "returned";
    WriteString(pipeEnds[1], status);
    WriteString(pipeEnds[1], step.standardError);
    WriteString(pipeEnds[1], dialogue.console.shown());
    ::_exit(Told);
  }
  ::close(pipeEnds[1]);
  std::string all;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    all.append(buffer, static_cast<size_t>(n));
  ::close(pipeEnds[0]);
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  end.childStatus = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  size_t at = 0;
  std::string status;
  if (end.childStatus == Told && ReadString(all, at, status) &&
      ReadString(all, at, end.standardError) && ReadString(all, at, end.screen) &&
      status != "returned") {
    end.throughSession = true;
    end.status = std::stoi(status);
  }
  return end;
}

const std::string Names = NameFile({"ALPHA", "BETA"});
const std::string Values = ValueFile(2);
// The pause after the help text, the pause after the list, then the menu.
const std::string ToTheMenu = TypedLines({"", ""});

TEST(RunEnds, EveryEndOfTheDialogueGoesThroughTheSessionsEnd) {
  const PlantedSave save{"0123456789abcdef", Names, NameFile({"BETA"}), Values, ValueFile(1, 2)};
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> setUp;
    std::string typed;
    int status;
    std::function<std::string(const TempDir&)> standardError;
    // The file calls that fail.
    std::function<bool(const std::string&, const std::string&)> fails = nullptr;
    int holdLock = 0;  // 1: the test holds the bank's lock while the run starts
  };
  const auto report = [](const std::string& failure) {
    return [failure](const TempDir&) { return "\r\n" + failure + "\r\n in _MAIN\r\n"; };
  };
  const auto renameOfPeldat = [](const std::string& call, const std::string& name) {
    return call == "renameAt" && name == "PELDAT";
  };
  const std::string cannotRename =
      "Cannot put the new file in place of the old, File=PELDAT, Unit=8";
  const Case cases[] = {
      {"Exit", [](const TempDir&) {}, ToTheMenu + TypedLines({"E"}), 0,
       [](const TempDir&) { return std::string(); }},
      {"the end of input at the menu", [](const TempDir&) {}, ToTheMenu, 4,
       report("End of input encountered,\r\n File=CON, Unit=5, Record=3, Position=0")},
      {"the end of input at a number prompt", [](const TempDir&) {}, ToTheMenu + TypedLines({"V"}),
       4, report("End of input encountered,\r\n File=CON, Unit=5, Record=4, Position=0")},
      {"a load that fails", [](const TempDir& dir) { dir.write("PELDAT", ValueFile(1)); },
       ToTheMenu + TypedLines({"E"}), 4,
       report("End of input encountered,\r\n File=PELDAT, Unit=8, Record=2, Position=0")},
      {"a save that fails at Exit", [](const TempDir&) {}, ToTheMenu + TypedLines({"E"}), 4,
       report(cannotRename), renameOfPeldat},
      {"a heal that fails",
       [&](const TempDir& dir) {
         // A save died between its renames: the heal renames PELDAT's temporary.
         dir.write("PELNAM", save.newNames);
         dir.write(save.secondNameFile(), save.oldNames);
         dir.write(save.valueTemporary(), save.newValues);
         dir.write(save.record(), save.recordText(dir, true));
       },
       ToTheMenu + TypedLines({"E"}), 4, report(cannotRename), renameOfPeldat},
      {"a bank this user may not write, at Exit", [](const TempDir&) {},
       ToTheMenu + TypedLines({"E"}), 4,
       [](const TempDir& dir) {
         return "peltori: the data bank in " + dir.path() +
                " cannot be saved: you may not write PELNAM; changes cannot be kept\n\r\n"
                "Cannot open or create the file, File=PELNAM, Unit=8\r\n in _MAIN\r\n";
       },
       [](const std::string& call, const std::string& name) {
         return call == "accessAt" && name == "PELNAM";
       }},
      {"an interrupted save that cannot be put right",
       [&](const TempDir& dir) {
         dir.write("PELNAM", NameFile({"BETA", "EDITED"}));
         dir.write(save.secondNameFile(), save.oldNames);
         dir.write(save.valueTemporary(), save.newValues);
         dir.write(save.record(), save.recordText(dir, true));
       },
       ToTheMenu + TypedLines({"E"}), 4,
       [&](const TempDir& dir) {
         return "peltori: an interrupted save in " + dir.path() +
                " cannot be put right: PELNAM was changed since; nothing was changed (remove " +
                dir.path() + "/" + save.record() + " to keep the bank as it is)\n";
       }},
      {"a lock file that cannot be used",
       [](const TempDir& dir) { ::mkdir(dir.pathOf("PELNAM.lock").c_str(), 0755); },
       ToTheMenu + TypedLines({"E"}), 4,
       [](const TempDir& dir) {
         return "peltori: cannot lock the data bank in " + dir.path() +
                ": PELNAM.lock is not a regular file; nothing was changed\n";
       }},
      {"the bank in use by another run", [](const TempDir&) {}, ToTheMenu + TypedLines({"E"}), 4,
       [](const TempDir& dir) {
         return "peltori: the data bank in " + dir.path() + " is in use by another run (process " +
                std::to_string(::getpid()) + "); nothing was changed\n";
       },
       nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("PELNAM", Names);
    dir.write("PELDAT", Values);
    c.setUp(dir);
    int lockFile = -1;
    if (c.holdLock != 0) {
      lockFile = ::open(dir.pathOf("PELNAM.lock").c_str(), O_RDWR | O_CREAT, 0644);
      ASSERT_EQ(::flock(lockFile, LOCK_EX | LOCK_NB), 0);
    }
    FaultyFileSystem files;
    files.failErrno = EACCES;  // a refusal where access is asked, a failure elsewhere
    if (c.fails) files.alsoFails = c.fails;
    const ChildEnd end = RunInChild(dir, c.typed, files);
    if (lockFile >= 0) ::close(lockFile);
    ASSERT_TRUE(end.throughSession)
        << "the run ended around the session's end, the child's status " << end.childStatus;
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.standardError, c.standardError(dir));
  }
}

}  // namespace
}  // namespace peltori::testing
