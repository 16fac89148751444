// EndRun ends the process at once: no atexit handler runs (it could flush
// a stdio buffer or write a file after the run's last word), whatever the
// status. Each case runs in a forked child that registers a handler
// writing a marker file; the same child ended by std::exit shows that the
// marker would be written.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "recio/end_run.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

std::string MarkerPath;

void WriteMarker() { std::ofstream(MarkerPath) << "atexit ran\n"; }

void ReturningEnd(int) {}

struct EndCase {
  const char* what;
  void (*end)(int status);
  bool handlerRuns;
};

TEST(EndRun, EndsAtOnceWithoutRunningAtexitHandlers) {
  const EndCase cases[] = {
      {"EndRun", [](int status) { EndRun(status); }, false},
      {"EndRunThrough a RunEnd that returns",
       [](int status) { EndRunThrough(ReturningEnd, status); }, false},
      {"std::exit, to show the marker", [](int status) { std::exit(status); }, true},
  };
  for (const EndCase& c : cases) {
    for (int status : {0, 4}) {
      SCOPED_TRACE(std::string(c.what) + ", status " + std::to_string(status));
      TempDir dir;
      MarkerPath = dir.pathOf("marker");
      const pid_t child = ::fork();
      if (child == 0) {
        std::atexit(WriteMarker);
        c.end(status);
        ::_exit(99);  // not reached
      }
      int wstatus = 0;
      ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
      ASSERT_TRUE(WIFEXITED(wstatus));
      EXPECT_EQ(WEXITSTATUS(wstatus), status);
      EXPECT_EQ(dir.exists("marker"), c.handlerRuns);
    }
  }
}

}  // namespace
}  // namespace peltori::testing
