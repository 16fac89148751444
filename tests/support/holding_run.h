// A peltori that holds the bank's lock while a test acts beside it: started
// in the background and stopped at its first pause (after the banner,
// before the load), its input a FIFO the test holds.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/background_run.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {

// peltori started in `directory` and stopped at its first pause, holding
// the lock; finish() gives it the rest of its input.
class HoldingRun {
 public:
  struct Options {
    bool ownPidNamespace = false;        // a PID namespace of its own
    std::vector<std::string> arguments;  // peltori's own (DIR)
    int fileCreationMask = -1;           // its umask, when not -1
  };

  explicit HoldingRun(const std::string& directory) : HoldingRun(directory, Options{}) {}
  HoldingRun(const std::string& directory, const Options& options) {
    fifo_ = scratch_.pathOf("input");
    EXPECT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    BackgroundRun run;
    run.binary = PeltoriBinary();
    run.directory = directory;
    run.input = fifo_;
    run.output = scratch_.pathOf("out");
    run.errors = scratch_.pathOf("err");
    run.newPidNamespace = options.ownPidNamespace;
    run.arguments = options.arguments;
    run.fileCreationMask = options.fileCreationMask;
    pid_ = StartInBackground(run);
    input_ = ::open(fifo_.c_str(), O_WRONLY);                         // meets the run's open
    started_ = WaitForText(scratch_.pathOf("out"), "PELTORI", pid_);  // the banner
  }
  ~HoldingRun() {
    if (input_ >= 0) ::close(input_);
    KillUnlessEnded cleanup(pid_);
  }
  HoldingRun(const HoldingRun&) = delete;
  HoldingRun& operator=(const HoldingRun&) = delete;

  bool started() const { return started_; }
  pid_t pid() const { return pid_; }
  RunEnd finish(const std::string& lines) {
    EXPECT_EQ(::write(input_, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    ::close(input_);
    input_ = -1;
    return WaitForEnd(pid_);
  }
  RunEnd kill() {
    ::kill(pid_, SIGKILL);
    return WaitForEnd(pid_);
  }
  std::string errors() const { return scratch_.read("err"); }

 private:
  TempDir scratch_;
  std::string fifo_;
  int input_ = -1;
  pid_t pid_ = -1;
  bool started_ = false;
};

}  // namespace peltori::testing
