// Running the real programs: build/peltori or build/pelbank in a directory
// of its own, with arguments and scripted standard input, or (peltori)
// through a pseudo-terminal for what needs one. One runner serves them all:
// RunProgram takes the whole argv; RunPeltori and RunPelbank name the program.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace peltori::testing {

struct RunResult {
  std::string out;      // standard output, every byte
  std::string err;      // standard error, every byte
  int exitStatus = -1;  // the exit status, or -1 when a signal ended it
  int signal = 0;       // the signal that ended it, or 0
};

// The programs under test (build/peltori, build/pelbank).
std::string PeltoriBinary();
std::string PelbankBinary();

// Runs `command` (the program's path, then its arguments) in `directory`
// with `input` as its standard input (then closed) and extra environment
// entries ("NAME=value", each replacing an entry of the same name), and
// collects every byte it writes. A program still running after a minute is
// killed and the test fails.
RunResult RunProgram(const std::vector<std::string>& command, const std::string& directory,
                     std::string_view input = {}, const std::vector<std::string>& environment = {});

// RunProgram of build/peltori with no arguments.
RunResult RunPeltori(const std::string& directory, std::string_view input,
                     const std::vector<std::string>& environment = {});

// RunPeltori whose screen goes away part way: `input` is written; once
// standard output has shown `shown`, its reading end is closed (every later
// write to the screen fails with EPIPE) and `then` is written. `out` holds
// what was read up to the close.
RunResult RunPeltoriClosingScreen(const std::string& directory, std::string_view input,
                                  std::string_view shown, std::string_view then);

// RunProgram of build/pelbank with `arguments`.
RunResult RunPelbank(const std::vector<std::string>& arguments, const std::string& directory,
                     std::string_view input = {}, const std::vector<std::string>& environment = {});

// Where a run's standard output goes when it is not collected: a device
// that is always full (/dev/full, every write fails with ENOSPC), or a pipe
// whose reader is gone before the program starts (a write fails with EPIPE,
// or the program dies of SIGPIPE).
enum class LostOutput { FullDevice, ClosedPipe };

// RunPelbank with standard output lost as `output`; `out` stays empty.
RunResult RunPelbankLosingOutput(const std::vector<std::string>& arguments,
                                 const std::string& directory, LostOutput output);

// A run fed with generated input, for lines far longer than a test could
// hold in memory.
//
// The peak resident size comes from wait4 (ru_maxrss). The system counts in
// it the anonymous memory that the child had from the test before its exec,
// so it is never below `inheritedKiB`, the test's own at the fork: a figure
// above that one is the program's.
struct StreamedRunResult : RunResult {
  long peakResidentKiB = 0;
  long inheritedKiB = 0;
};

// Runs the program as RunPeltori does, with the standard input `prefix`,
// then `fillCount` copies of the byte `fill`, then `suffix` (then closed),
// made as they are written: the test never holds more than one block. A
// program still running after five minutes is killed and the test fails.
StreamedRunResult RunPeltoriStreaming(const std::string& directory, std::string_view prefix,
                                      char fill, size_t fillCount, std::string_view suffix,
                                      const std::vector<std::string>& environment = {});

// Runs `command` (the program's path, then its arguments) in `directory`
// with the standard input `prefix`, then `repeatCount` copies of `pattern`,
// then `suffix` (then closed), made as RunPeltoriStreaming makes its input.
StreamedRunResult RunStreaming(const std::vector<std::string>& command,
                               const std::string& directory, std::string_view prefix,
                               std::string_view pattern, size_t repeatCount,
                               std::string_view suffix);

// The program on a pseudo-terminal, for the interrupt key and for what the
// user sees while typing.
class PtySession {
 public:
  explicit PtySession(const std::string& directory,
                      const std::vector<std::string>& environment = {});
  ~PtySession();  // kills the program if it still runs

  // Waits until the screen so far contains `text`; false when the program
  // ended first, or after `limit`, which only a stuck program reaches (a
  // loaded machine is slow, never a minute slow to show a line).
  bool waitFor(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Waits until `ready` holds for the screen so far; false as waitFor.
  bool waitUntil(const std::function<bool(const std::string& screen)>& ready,
                 std::chrono::milliseconds limit = std::chrono::seconds(60));
  void type(std::string_view bytes);  // bytes as typed, "\r" for Enter
  void typeLine(std::string_view line) { type(std::string(line) + "\r"); }
  void interrupt();             // the interrupt key (Ctrl-C)
  void sendSignal(int signal);  // a signal from outside
  // Waits for the end of the program; returns its exit status, or -1 when a
  // signal ended it (see `signal()`), or -2 after `limit` (a stuck program).
  int waitExit(std::chrono::milliseconds limit = std::chrono::seconds(60));
  int signal() const { return signal_; }
  const std::string& screen() const { return screen_; }  // everything shown so far
  int pid() const { return pid_; }

 private:
  void pump(std::chrono::milliseconds wait);

 protected:
  struct ThroughPipes {};
  // The session of a PipeSession: standard input and output are pipes.
  PtySession(const std::string& directory, const std::vector<std::string>& environment,
             ThroughPipes);

 private:
  int master_ = -1;  // what the program shows is read here
  int input_ = -1;   // what is typed is written here: the same terminal, or a pipe
  int pid_ = -1;
  int signal_ = 0;
  bool ended_ = false;
  int status_ = 0;
  std::string screen_;
};

// The program driven as a script drives it, through a pipe to its standard
// input and one from its standard output (standard error is not collected):
// what a session waits for must have been handed to the system before the
// program waits for the next answer. `type` writes the bytes as they are
// ("\n" ends a line); `interrupt` has no key to press here.
class PipeSession : public PtySession {
 public:
  explicit PipeSession(const std::string& directory,
                       const std::vector<std::string>& environment = {})
      : PtySession(directory, environment, ThroughPipes{}) {}
};

}  // namespace peltori::testing
