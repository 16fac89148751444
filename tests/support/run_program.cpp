#include "support/run_program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

extern char** environ;

#ifndef PELTORI_BINARY
#error "PELTORI_BINARY names the program under test"
#endif
#ifndef PELBANK_BINARY
#error "PELBANK_BINARY names the companion program under test"
#endif

namespace peltori::testing {

namespace {

using Clock = std::chrono::steady_clock;

// A program that runs this long is stuck: it is killed and the test fails,
// instead of hanging the whole test run.
constexpr auto StuckAfter = std::chrono::seconds(60);

// The parent's environment with the extra entries added (an entry replaces
// one of the same name).
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> result;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& x) {
      return std::string_view(x).substr(0, x.find('=')) == name;
    });
    if (!replaced) result.emplace_back(entry);
  }
  result.insert(result.end(), extra.begin(), extra.end());
  return result;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// In the child, after fork: a clean signal state, the directory, the
// program `argv[0]` with its arguments. Only async-signal-safe calls.
[[noreturn]] void execProgram(const char* directory, char* const* argv, char* const* env) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  if (chdir(directory) != 0) {
    const char msg[] = "run_program: cannot enter the directory\n";
    ssize_t ignored = write(STDERR_FILENO, msg, sizeof msg - 1);
    (void)ignored;
    _exit(126);
  }
  execve(argv[0], argv, env);
  const char msg[] = "run_program: cannot run ";
  ssize_t ignored = write(STDERR_FILENO, msg, sizeof msg - 1);
  ignored = write(STDERR_FILENO, argv[0], strlen(argv[0]));
  ignored = write(STDERR_FILENO, "\n", 1);
  (void)ignored;
  _exit(127);
}

void decode(int status, int& exitStatus, int& signal) {
  if (WIFEXITED(status)) {
    exitStatus = WEXITSTATUS(status);
    signal = 0;
  } else if (WIFSIGNALED(status)) {
    exitStatus = -1;
    signal = WTERMSIG(status);
  }
}

int remainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

// This process's anonymous resident memory (RssAnon), in KiB; 0 if unknown.
long ownAnonymousKiB() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return 0;
  long kib = 0;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "RssAnon: %ld kB", &kib) == 1) break;
  std::fclose(status);
  return kib;
}

}  // namespace

std::string PeltoriBinary() { return PELTORI_BINARY; }
std::string PelbankBinary() { return PELBANK_BINARY; }

namespace {

// The bytes still to be written to the program's input, a piece at a time;
// `wrote` tells how many of the last piece were taken. Empty: all written.
struct InputSource {
  std::function<std::string_view()> pending;
  std::function<void(size_t)> wrote;
};

// A screen that goes away part way through a run: once standard output has
// shown `shown`, its reading end is closed and `then` is fed after the
// input, which is held open until then.
struct ScreenClose {
  std::string_view shown;
  InputSource then;
};

// Runs the program with its standard input fed from `input` and its two
// outputs collected, all in one loop, so that neither side can block the
// other; the program may end before it has read all of its input. A run
// that lasts longer than `stuckAfter` is killed and fails the test.
// `lost`, when given, is where standard output goes instead of being
// collected; `screenClose`, when given, where the screen goes away.
RunResult runFed(const std::vector<std::string>& command, const std::string& directory,
                 const std::vector<std::string>& environment, InputSource input,
                 std::chrono::seconds stuckAfter, rusage* usage, bool largePipe,
                 std::optional<LostOutput> lost = std::nullopt,
                 std::optional<ScreenClose> screenClose = std::nullopt) {
  RunResult result;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return result;
  }
  if (lost == LostOutput::FullDevice) {
    close(out[1]);
    out[1] = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (out[1] < 0) {
      ADD_FAILURE() << "/dev/full: " << std::strerror(errno);
      return result;
    }
  }
  if (lost == LostOutput::ClosedPipe) {
    close(out[0]);  // no reader, before the program writes anything
    out[0] = -1;
  }
  if (command.empty()) {
    ADD_FAILURE() << "no program to run";
    return result;
  }
  std::vector<std::string> args = command;
  std::vector<char*> argv = pointers(args);
  std::vector<std::string> env = environmentWith(environment);
  std::vector<char*> envp = pointers(env);

  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    execProgram(directory.c_str(), argv.data(), envp.data());
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  int toChild = in[1];
  fcntl(toChild, F_SETFL, O_NONBLOCK);
  if (largePipe) fcntl(toChild, F_SETPIPE_SZ, 1 << 20);  // fewer hand-overs of long input
  // The program may end before it has read all its input: that is a write
  // error here, never a signal that kills the test.
  static const bool sigpipeIgnored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)sigpipeIgnored;

  // The input ends once it is all written, unless more waits for the
  // screen to close.
  auto endInputIfDone = [&] {
    if (toChild >= 0 && !screenClose && input.pending().empty()) {
      close(toChild);
      toChild = -1;
    }
  };
  endInputIfDone();
  int fromOut = lost == LostOutput::FullDevice ? -1 : out[0], fromErr = err[0];
  if (lost == LostOutput::FullDevice) close(out[0]);
  const auto deadline = Clock::now() + stuckAfter;
  bool stuck = false;
  while (fromOut >= 0 || fromErr >= 0 || toChild >= 0) {
    pollfd fds[3];
    int n = 0;
    int outAt = -1, errAt = -1, inAt = -1;
    if (fromOut >= 0) fds[outAt = n++] = {fromOut, POLLIN, 0};
    if (fromErr >= 0) fds[errAt = n++] = {fromErr, POLLIN, 0};
    if (toChild >= 0 && !input.pending().empty()) fds[inAt = n++] = {toChild, POLLOUT, 0};
    int ready = poll(fds, static_cast<nfds_t>(n), remainingMs(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      stuck = true;
      break;
    }
    auto drain = [&](int at, int& fd, std::string& into) {
      if (at < 0 || fds[at].revents == 0) return;
      char buffer[65536];
      ssize_t got = read(fd, buffer, sizeof buffer);
      if (got > 0) {
        into.append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        close(fd);
        fd = -1;
      }
    };
    drain(outAt, fromOut, result.out);
    drain(errAt, fromErr, result.err);
    if (screenClose && (fromOut < 0 || result.out.find(screenClose->shown) != std::string::npos)) {
      // Shown, or the output ended before it was: the screen goes away,
      // and the rest of the input follows.
      if (fromOut >= 0) close(fromOut);
      fromOut = -1;
      input = screenClose->then;
      screenClose.reset();
      endInputIfDone();
    }
    if (inAt >= 0 && toChild >= 0 && fds[inAt].revents != 0) {
      std::string_view next = input.pending();
      ssize_t put = write(toChild, next.data(), next.size());
      if (put > 0) input.wrote(static_cast<size_t>(put));
      if (put < 0 && errno != EINTR && errno != EAGAIN) {
        close(toChild);
        toChild = -1;
      }
      endInputIfDone();
    }
  }
  for (int fd : {toChild, fromOut, fromErr})
    if (fd >= 0) close(fd);
  if (stuck) {
    kill(pid, SIGKILL);
    // A program stuck at a prompt may have written without end: the tail is enough.
    constexpr size_t Shown = 4096;
    std::string_view tail(result.out);
    if (tail.size() > Shown) tail = tail.substr(tail.size() - Shown);
    ADD_FAILURE() << command[0] << " did not end within " << stuckAfter.count()
                  << " s; killed. The last of its output:\n"
                  << tail;
  }
  int status = 0;
  rusage ignored{};
  while (wait4(pid, &status, 0, usage != nullptr ? usage : &ignored) < 0 && errno == EINTR) {
  }
  decode(status, result.exitStatus, result.signal);
  return result;
}

}  // namespace

RunResult RunProgram(const std::vector<std::string>& command, const std::string& directory,
                     std::string_view input, const std::vector<std::string>& environment) {
  size_t written = 0;
  InputSource source{[&] { return input.substr(written); }, [&](size_t n) { written += n; }};
  return runFed(command, directory, environment, source, StuckAfter, nullptr, false);
}

RunResult RunPeltori(const std::string& directory, std::string_view input,
                     const std::vector<std::string>& environment) {
  return RunProgram({PeltoriBinary()}, directory, input, environment);
}

RunResult RunPeltoriClosingScreen(const std::string& directory, std::string_view input,
                                  std::string_view shown, std::string_view then) {
  size_t written = 0, thenWritten = 0;
  InputSource first{[&] { return input.substr(written); }, [&](size_t n) { written += n; }};
  InputSource rest{[&] { return then.substr(thenWritten); }, [&](size_t n) { thenWritten += n; }};
  return runFed({PeltoriBinary()}, directory, {}, first, StuckAfter, nullptr, false, std::nullopt,
                ScreenClose{shown, rest});
}

RunResult RunPelbank(const std::vector<std::string>& arguments, const std::string& directory,
                     std::string_view input, const std::vector<std::string>& environment) {
  std::vector<std::string> command{PelbankBinary()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return RunProgram(command, directory, input, environment);
}

RunResult RunPelbankLosingOutput(const std::vector<std::string>& arguments,
                                 const std::string& directory, LostOutput output) {
  std::vector<std::string> command{PelbankBinary()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  InputSource none{[] { return std::string_view(); }, [](size_t) {}};
  return runFed(command, directory, {}, none, StuckAfter, nullptr, false, output);
}

namespace {

// The input of a streamed run: `prefix`, `repeatCount` copies of `pattern`,
// `suffix`; the middle part written from one block of whole patterns.
StreamedRunResult streamed(const std::vector<std::string>& command, const std::string& directory,
                           const std::vector<std::string>& environment, std::string_view prefix,
                           std::string_view pattern, size_t repeatCount, std::string_view suffix) {
  // Long lines take their time through a pipe, the more so in a build with
  // the sanitizers: stuck only after five minutes.
  constexpr auto StreamStuckAfter = std::chrono::seconds(300);
  StreamedRunResult result;
  result.inheritedKiB = ownAnonymousKiB();

  // The input in three parts; the middle one is written from one block.
  const size_t fillCount = repeatCount * pattern.size();
  std::string block;
  if (!pattern.empty()) {
    size_t copies = std::min(repeatCount, std::max<size_t>(1, (size_t{1} << 20) / pattern.size()));
    for (; copies > 0; --copies) block.append(pattern);
  }
  int part = 0;
  size_t doneInPart = 0;
  InputSource source{[&]() -> std::string_view {
                       for (; part < 3; ++part, doneInPart = 0) {
                         if (part == 0 && doneInPart < prefix.size())
                           return prefix.substr(doneInPart);
                         if (part == 1 && doneInPart < fillCount) {
                           // The block holds whole patterns: a part written
                           // goes on from the same place in the next one.
                           size_t at = doneInPart % block.size();
                           return std::string_view(block).substr(
                               at, std::min(block.size() - at, fillCount - doneInPart));
                         }
                         if (part == 2 && doneInPart < suffix.size())
                           return suffix.substr(doneInPart);
                       }
                       return {};
                     },
                     [&](size_t n) { doneInPart += n; }};
  rusage usage{};
  RunResult run = runFed(command, directory, environment, source, StreamStuckAfter, &usage, true);
  static_cast<RunResult&>(result) = run;
  result.peakResidentKiB = usage.ru_maxrss;
  return result;
}

}  // namespace

StreamedRunResult RunPeltoriStreaming(const std::string& directory, std::string_view prefix,
                                      char fill, size_t fillCount, std::string_view suffix,
                                      const std::vector<std::string>& environment) {
  return streamed({PeltoriBinary()}, directory, environment, prefix, std::string_view(&fill, 1),
                  fillCount, suffix);
}

StreamedRunResult RunStreaming(const std::vector<std::string>& command,
                               const std::string& directory, std::string_view prefix,
                               std::string_view pattern, size_t repeatCount,
                               std::string_view suffix) {
  return streamed(command, directory, {}, prefix, pattern, repeatCount, suffix);
}

PtySession::PtySession(const std::string& directory, const std::vector<std::string>& environment) {
  // A terminal as a console has it: line editing, echo, Enter read as a
  // line end, Ctrl-C as the interrupt key, "\n" shown as CR LF.
  termios settings{};
  settings.c_iflag = ICRNL | IXON;
  settings.c_oflag = OPOST | ONLCR;
  settings.c_cflag = CS8 | CREAD | CLOCAL | B38400;
  settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE | IEXTEN;
  settings.c_cc[VINTR] = 3;     // Ctrl-C
  settings.c_cc[VQUIT] = 28;    // Ctrl-Backslash
  settings.c_cc[VERASE] = 127;  // Backspace
  settings.c_cc[VKILL] = 21;    // Ctrl-U
  settings.c_cc[VEOF] = 4;      // Ctrl-D
  settings.c_cc[VSUSP] = 26;    // Ctrl-Z
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  cfsetispeed(&settings, B38400);
  cfsetospeed(&settings, B38400);
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;

  std::vector<std::string> args{PeltoriBinary()};
  std::vector<char*> argv = pointers(args);
  std::vector<std::string> env = environmentWith(environment);
  std::vector<char*> envp = pointers(env);
  pid_ = forkpty(&master_, nullptr, &settings, &size);
  if (pid_ < 0) {
    ADD_FAILURE() << "forkpty: " << std::strerror(errno);
    ended_ = true;
    return;
  }
  if (pid_ == 0) execProgram(directory.c_str(), argv.data(), envp.data());
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  input_ = master_;
}

PtySession::PtySession(const std::string& directory, const std::vector<std::string>& environment,
                       ThroughPipes) {
  std::vector<std::string> args{PeltoriBinary()};
  std::vector<char*> argv = pointers(args);
  std::vector<std::string> env = environmentWith(environment);
  std::vector<char*> envp = pointers(env);
  std::signal(SIGPIPE, SIG_IGN);  // a write after the program has ended fails, and says so
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    ended_ = true;
    return;
  }
  pid_ = fork();
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    ended_ = true;
    return;
  }
  if (pid_ == 0) {
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);  // dup2 keeps the copy open
    if (null >= 0) dup2(null, STDERR_FILENO);
    execProgram(directory.c_str(), argv.data(), envp.data());
  }
  close(in[0]);
  close(out[1]);
  master_ = out[0];
  input_ = in[1];
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    int status;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (input_ >= 0 && input_ != master_) close(input_);
  if (master_ >= 0) close(master_);
}

void PtySession::pump(std::chrono::milliseconds wait) {
  if (master_ < 0) return;
  pollfd fd{master_, POLLIN, 0};
  int ready = poll(&fd, 1, static_cast<int>(wait.count()));
  if (ready > 0) {
    char buffer[4096];
    for (;;) {
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got > 0) {
        screen_.append(buffer, static_cast<size_t>(got));
        continue;
      }
      // EAGAIN: nothing more for now; EIO: the program's side is closed.
      break;
    }
  }
  if (!ended_) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      status_ = status;
    }
  }
}

bool PtySession::waitFor(std::string_view text, std::chrono::milliseconds limit) {
  return waitUntil(
      [text](const std::string& screen) { return screen.find(text) != std::string::npos; }, limit);
}

bool PtySession::waitUntil(const std::function<bool(const std::string&)>& ready,
                           std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (ready(screen_)) return true;
    if (ended_) {
      pump(std::chrono::milliseconds(0));  // what it wrote last
      return ready(screen_);
    }
    if (Clock::now() >= deadline) return false;
    pump(std::chrono::milliseconds(std::min(50, remainingMs(deadline))));
  }
}

void PtySession::type(std::string_view bytes) {
  while (!bytes.empty() && input_ >= 0) {
    ssize_t put = write(input_, bytes.data(), bytes.size());
    if (put > 0) {
      bytes.remove_prefix(static_cast<size_t>(put));
    } else if (put < 0 && errno == EAGAIN) {
      pump(std::chrono::milliseconds(10));  // the terminal's input is full: let it echo
    } else if (!(put < 0 && errno == EINTR)) {
      ADD_FAILURE() << "cannot type on the terminal: " << std::strerror(errno);
      return;
    }
  }
}

void PtySession::interrupt() { type("\x03"); }

void PtySession::sendSignal(int signal) {
  if (pid_ > 0 && !ended_) kill(pid_, signal);
}

int PtySession::waitExit(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!ended_) {
    if (Clock::now() >= deadline) return -2;
    pump(std::chrono::milliseconds(std::min(50, remainingMs(deadline))));
  }
  pump(std::chrono::milliseconds(0));
  int exitStatus = -2;
  decode(status_, exitStatus, signal_);
  return exitStatus;
}

}  // namespace peltori::testing
