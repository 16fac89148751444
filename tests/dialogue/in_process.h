// A dialogue step run in the test's own process: a session whose console
// units are bound to a keyboard and a screen in memory, and a bank filled
// from a short list of materials. What the step leaves in the bank, the
// values and the shared material number is then read directly, including
// what no screen shows (values past those in use, the freed slot).
//
// A step that ends the run (the failure report, Exit) ends it through the
// session's RunEnd, which here throws RunEnded: the step stops where the
// program would end, and the test reads the status, the screen and what
// went to standard error.
#pragma once

#include <unistd.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "bank/data_bank.h"
#include "dialogue/session.h"
#include "support/bank_fixtures.h"
#include "support/memory_console.h"
#include "support/memory_file.h"

namespace peltori::testing {

// Typed lines, each ended as the Enter key ends it on the console.
inline std::string TypedLines(std::initializer_list<std::string_view> lines) {
  std::string typed;
  for (std::string_view line : lines) typed.append(line).append("\r\n");
  return typed;
}

// The end of a run, as the test's RunEnd reports it.
struct RunEnded {
  int status;
};

[[noreturn]] inline void ThrowRunEnded(int status) { throw RunEnded{status}; }

// Standard error sent to a file in memory while it lives.
class StandardErrorCaught {
 public:
  StandardErrorCaught() : saved_(::dup(STDERR_FILENO)) { ::dup2(caught_.fd(), STDERR_FILENO); }
  ~StandardErrorCaught() {
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  StandardErrorCaught(const StandardErrorCaught&) = delete;
  StandardErrorCaught& operator=(const StandardErrorCaught&) = delete;

  std::string bytes() const { return caught_.bytes(); }

 private:
  MemoryFile caught_;
  int saved_;
};

// How a step ended: the run's status (none when the step returned) and the
// bytes it wrote to standard error.
struct StepEnd {
  bool runEnded = false;
  int status = 0;
  std::string standardError;
};

struct InProcessDialogue {
  explicit InProcessDialogue(std::string_view typed,
                             std::initializer_list<MaterialRecord> bank = {})
      : console(session.units, typed) {
    session.endRun = ThrowRunEnded;
    for (const MaterialRecord& material : bank) session.bank.slot(++session.bank.count) = material;
  }

  // Runs `step` on the session to its return or to the end of the run.
  StepEnd run(const std::function<void(Session&)>& step) {
    StepEnd end;
    StandardErrorCaught standardError;
    try {
      step(session);
    } catch (const RunEnded& ended) {
      end.runEnded = true;
      end.status = ended.status;
    }
    end.standardError = standardError.bytes();
    return end;
  }

  Session session;
  Console console;
};

}  // namespace peltori::testing
