// A program run in the background, for tests that act on it while it runs:
// signals sent at a chosen call of the fault injector, a second run started
// while the first one waits. Standard input, output and error are files.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/fault_injector.h"
#include "support/temp_dir.h"

extern char** environ;

namespace peltori::testing {

struct BackgroundRun {
  std::string binary;
  std::vector<std::string> arguments;
  std::string directory;                 // where it runs
  std::vector<std::string> environment;  // added to the test's own
  std::vector<int> ignoredSignals;       // left ignored for it, as nohup does
  std::string input = "/dev/null";       // files for its standard streams
  std::string output = "/dev/null";
  std::string errors = "/dev/null";
  uid_t user = 0;  // when not 0: the user (and group) it runs as, root's rights dropped
  bool newPidNamespace = false;  // through unshare -pf --mount-proc: process 1 of its own
  long fileSizeLimit = -1;       // bytes (ulimit -f), when not -1
  int fileCreationMask = -1;     // its umask, when not -1
};

// Starts the run; returns its process number.
inline pid_t StartInBackground(const BackgroundRun& run) {
  std::vector<std::string> argvText{run.binary};
  if (run.newPidNamespace) argvText = {"/usr/bin/unshare", "-pf", "--mount-proc", run.binary};
  argvText.insert(argvText.end(), run.arguments.begin(), run.arguments.end());
  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  envText.insert(envText.end(), run.environment.begin(), run.environment.end());
  std::vector<char*> argv, env;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : envText) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    for (int s : run.ignoredSignals) signal(s, SIG_IGN);
    int in = open(run.input.c_str(), O_RDONLY);
    int out = open(run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(run.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(125);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (chdir(run.directory.c_str()) != 0) _exit(126);
    if (run.fileSizeLimit >= 0) {
      struct rlimit limit {};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(run.fileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
    }
    if (run.fileCreationMask >= 0) umask(static_cast<mode_t>(run.fileCreationMask));
    if (run.user != 0 && (setgid(run.user) != 0 || setuid(run.user) != 0)) _exit(124);
    execve(argv[0], argv.data(), env.data());
    _exit(127);
  }
  return pid;
}

// How a run ended: its exit status, or the signal that ended it.
struct RunEnd {
  int exitStatus = -1;
  int signal = 0;
};

inline RunEnd WaitForEnd(pid_t pid) {
  int status = 0;
  RunEnd end;
  if (waitpid(pid, &status, 0) != pid) return end;
  if (WIFEXITED(status)) end.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

// A run to its end, with `input` as its standard input; its output and
// errors are collected. The files live in a scratch directory any user may
// use, so the run may be another user's.
struct FinishedRun {
  RunEnd end;
  std::string out;
  std::string err;
};

inline FinishedRun RunToTheEnd(BackgroundRun run, const std::string& input) {
  TempDir scratch;
  ::chmod(scratch.path().c_str(), 0777);
  scratch.write("input", input);
  run.input = scratch.pathOf("input");
  run.output = scratch.pathOf("out");
  run.errors = scratch.pathOf("err");
  RunEnd end = WaitForEnd(StartInBackground(run));
  return {end, scratch.read("out"), scratch.read("err")};
}

// Waits until the file at `path` contains `text` (a run's output reaching
// a point); false after two minutes or when the run `pid` ended first.
inline bool WaitForText(const std::string& path, const std::string& text, pid_t pid) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (;;) {
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline || waitpid(pid, nullptr, WNOHANG) == pid)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Kills a run that a failed test leaves behind (a stalled call waits for
// minutes); a run that has been waited for is left alone.
class KillUnlessEnded {
 public:
  explicit KillUnlessEnded(pid_t pid) : pid_(pid) {}
  ~KillUnlessEnded() {
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  KillUnlessEnded(const KillUnlessEnded&) = delete;
  KillUnlessEnded& operator=(const KillUnlessEnded&) = delete;

 private:
  pid_t pid_;
};

// Waits until the count file holds `n` lines: the n-th counted call has
// been reached (the line is written before the call is made, so before its
// wait). False after two minutes, for a run that never gets there.
inline bool WaitForCalls(const std::string& countFile, size_t n) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (CountedCalls(countFile).size() < n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Waits for the line of the n-th counted call of `kind`; returns how many
// lines the file held then (0 after two minutes).
inline size_t WaitForCall(const std::string& countFile, const std::string& kind, int n) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (;;) {
    std::vector<CountedCall> calls = CountedCalls(countFile);
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].kind == kind && calls[i].ofKind == n) return i + 1;
    if (std::chrono::steady_clock::now() > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace peltori::testing
