// Exit with a screen that went away: the screen is completed before the
// save begins, so a failure to show it ends the run through the failure
// report with the bank files exactly as they were.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

// A bank that a save would rewrite in other bytes: its lines end in LF
// alone and it has no terminator record.
const std::string OldNames = std::string("OAK") + std::string(20, ' ') + "hard wood\n";
const std::string OldValues = "    1.5000\n";

struct ClosedScreenRun {
  std::string shown;  // the screen up to the menu
  std::string err;
  int exitStatus = -1;
};

bool ReadSome(int fd, std::string& into) {
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return false;
  into.append(buffer, static_cast<size_t>(got));
  return true;
}

// Runs the program in `directory` up to its menu, then closes the reading
// end of its standard output and only then answers E: every byte the
// program writes to the screen after that answer meets a closed pipe.
ClosedScreenRun ExitAfterTheScreenClosed(const std::string& directory) {
  ClosedScreenRun run;
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return run;
  }
  std::signal(SIGPIPE, SIG_IGN);  // a write to the program after it ended fails here
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::signal(SIGPIPE, SIG_DFL);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    const std::string binary = PeltoriBinary();
    ::execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The pause after the banner and the pause after the list; the program
  // then shows the menu and waits for the answer.
  const std::string_view toMenu = "\n\n";
  EXPECT_EQ(::write(in[1], toMenu.data(), toMenu.size()), static_cast<ssize_t>(toMenu.size()));
  const std::string_view menuEnd = "Enter your choice: A, C, D, E, S or V";
  while (run.shown.find(menuEnd) == std::string::npos && ReadSome(out[0], run.shown)) {
  }
  ::close(out[0]);
  EXPECT_EQ(::write(in[1], "E\n", 2), 2);
  ::close(in[1]);
  while (ReadSome(err[0], run.err)) {
  }
  ::close(err[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(ExitScreen, AScreenClosedBeforeExitStopsTheRunBeforeTheSave) {
  TempDir dir;
  dir.write("PELNAM", OldNames);
  dir.write("PELDAT", OldValues);

  ClosedScreenRun run = ExitAfterTheScreenClosed(dir.path());

  ASSERT_NE(run.shown.find("Enter your choice"), std::string::npos) << run.shown;
  EXPECT_EQ(run.exitStatus, 4);
  // The close of the screen fails; the record is the unit's statement count.
  EXPECT_EQ(run.err.rfind("\r\nWrite failure reported by the system (disk full?),\r\n"
                          " File=CON, Unit=6, Record=",
                          0),
            0u)
      << run.err;
  EXPECT_TRUE(run.err.ends_with(", Position=0\r\n in _MAIN\r\n")) << run.err;
  EXPECT_EQ(dir.read("PELNAM"), OldNames);
  EXPECT_EQ(dir.read("PELDAT"), OldValues);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

}  // namespace
}  // namespace peltori::testing
