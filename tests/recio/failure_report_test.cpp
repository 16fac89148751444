// FailureReport: what standard error receives when a failure ends the run.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "recio/failure_report.h"
#include "recio/unit.h"

namespace peltori {
namespace {

IoStatus statusOf(IoFailure kind, std::string file, int unit, long record, long position) {
  IoStatus s;
  s.kind = kind;
  s.file = std::move(file);
  s.unit = unit;
  s.record = record;
  s.position = position;
  return s;
}

// The text of each kind of failure and the unit line it takes, as the
// report shows them: written out here, not taken from the program.
struct PinnedFailure {
  IoFailure kind;
  const char* text;
  UnitLine line;
};
// clang-format off
const PinnedFailure PinnedFailures[] = {
    {IoFailure::EndOfInput, "End of input encountered", UnitLine::RecordPosition},
    {IoFailure::InvalidCharacter, "Invalid character in numeric field", UnitLine::RecordPosition},
    {IoFailure::ReadFailure, "Read failure reported by the system", UnitLine::RecordPosition},
    {IoFailure::WriteFailure, "Write failure reported by the system (disk full?)", UnitLine::RecordPosition},
    {IoFailure::CloseFailure, "Close failure reported by the system", UnitLine::FileAndUnit},
    {IoFailure::CannotCreate, "Cannot open or create the file", UnitLine::FileAndUnit},
    {IoFailure::FileNotFound, "File not found", UnitLine::FileAndUnit},
    {IoFailure::CannotReplace, "Cannot put the new file in place of the old", UnitLine::FileAndUnit},
    {IoFailure::NotRegularFile, "Not a regular file", UnitLine::FileAndUnit},
    {IoFailure::TooManyFiles, "Too many files open", UnitLine::None},
    {IoFailure::ArithmeticOverflow, "Arithmetic overflow: number too large", UnitLine::None},
    {IoFailure::ArithmeticUnderflow, "Arithmetic underflow: number too small", UnitLine::None},
    {IoFailure::InvalidOperation, "Invalid arithmetic operation", UnitLine::None},
};
// clang-format on

std::string text(IoFailure kind) {
  for (const auto& pinned : PinnedFailures)
    if (pinned.kind == kind) return pinned.text;
  ADD_FAILURE() << "no pinned text for failure " << static_cast<int>(kind);
  return {};
}

TEST(FailureReportText, ReadsAndWritesNameTheRecordAndPositionOnALineOfTheirOwn) {
  EXPECT_EQ(FailureReportText(statusOf(IoFailure::EndOfInput, "CON", 5, 1, 0)),
            "\r\n" + text(IoFailure::EndOfInput) +
                ",\r\n File=CON, Unit=5, Record=1, Position=0\r\n in _MAIN\r\n");
  EXPECT_EQ(FailureReportText(statusOf(IoFailure::InvalidCharacter, "PELDAT", 8, 2, 30)),
            "\r\n" + text(IoFailure::InvalidCharacter) +
                ",\r\n File=PELDAT, Unit=8, Record=2, Position=30\r\n in _MAIN\r\n");
  EXPECT_EQ(FailureReportText(statusOf(IoFailure::EndOfInput, "PELDAT", 8, 4, 0)),
            "\r\n" + text(IoFailure::EndOfInput) +
                ",\r\n File=PELDAT, Unit=8, Record=4, Position=0\r\n in _MAIN\r\n");
  EXPECT_EQ(FailureReportText(statusOf(IoFailure::WriteFailure, "PELNAM", 8, 1234567, 98)),
            "\r\n" + text(IoFailure::WriteFailure) +
                ",\r\n File=PELNAM, Unit=8, Record=1234567, Position=98\r\n in _MAIN\r\n");
}

TEST(FailureReportText, OpenAndCloseFailuresNameFileAndUnitOnTheTextLine) {
  EXPECT_EQ(FailureReportText(statusOf(IoFailure::CannotCreate, "PELNAM", 8, 0, 0)),
            "\r\n" + text(IoFailure::CannotCreate) + ", File=PELNAM, Unit=8\r\n in _MAIN\r\n");
  // A record count or position the status may carry is not shown.
  EXPECT_EQ(FailureReportText(statusOf(IoFailure::CloseFailure, "PELDAT", 8, 41, 7)),
            "\r\n" + text(IoFailure::CloseFailure) + ", File=PELDAT, Unit=8\r\n in _MAIN\r\n");
}

TEST(FailureReportText, ArithmeticFailuresShowNoUnit) {
  EXPECT_EQ(FailureReportText(statusOf(IoFailure::ArithmeticOverflow, "CON", 5, 3, 10)),
            "\r\n" + text(IoFailure::ArithmeticOverflow) + "\r\n in _MAIN\r\n");
  EXPECT_EQ(FailureReportText(statusOf(IoFailure::TooManyFiles, "PELNAM", 8, 0, 0)),
            "\r\n" + text(IoFailure::TooManyFiles) + "\r\n in _MAIN\r\n");
}

TEST(FailureReportText, EachKindHasItsOwnTextAndUnitLine) {
  std::set<std::string> texts;
  for (const auto& pinned : PinnedFailures) {
    SCOPED_TRACE(pinned.text);
    EXPECT_EQ(FailureText(pinned.kind), pinned.text);
    EXPECT_EQ(UnitLineOf(pinned.kind), pinned.line);
    EXPECT_TRUE(texts.insert(pinned.text).second) << "shared text";
  }
}

// The report itself, in a child process: its standard error, its exit
// status, and what the closing of the units left on the screen and on disk.
struct ChildRun {
  int exitStatus = -1;
  std::string standardError;
  std::string screen;
  std::string file;
};

std::string contentsOf(int fd) {
  std::string out;
  char buffer[4096];
  off_t at = 0;
  for (ssize_t n; (n = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += n)
    out.append(buffer, static_cast<size_t>(n));
  return out;
}

ChildRun runReport(const IoStatus& status) {
  ChildRun run;
  int screen = ::memfd_create("screen", 0);
  int file = ::memfd_create("file", 0);
  int errPipe[2];
  if (screen < 0 || file < 0 || ::pipe(errPipe) != 0) {
    ADD_FAILURE() << "no memfd or pipe";
    return run;
  }
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(errPipe[1], STDERR_FILENO);
    Units units;
    units.consoleOut.bindConsole(-1, screen, nullptr);
    units.consoleIn.bindConsole(-1, screen, &units.consoleOut);
    units.bank.bindFile("PELNAM", ::dup(file), true);
    WriteRecords(units.consoleOut, RecordFormat("' Saving...'"));
    WriteRecords(units.bank, RecordFormat("A23"), {"STEEL"});
    FailureReport(units, status, EndRun);
  }
  ::close(errPipe[1]);
  char buffer[4096];
  for (ssize_t n; (n = ::read(errPipe[0], buffer, sizeof buffer)) > 0;)
    run.standardError.append(buffer, static_cast<size_t>(n));
  ::close(errPipe[0]);
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  run.exitStatus = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.screen = contentsOf(screen);
  run.file = contentsOf(file);
  ::close(screen);
  ::close(file);
  return run;
}

TEST(FailureReport, ClosesTheUnitsThenWritesTheReportAndExitsWithFour) {
  IoStatus status = statusOf(IoFailure::EndOfInput, "CON", 5, 1, 0);
  ChildRun run = runReport(status);
  EXPECT_EQ(run.exitStatus, ExitAfterFailure);
  EXPECT_EQ(ExitAfterFailure, 4);
  EXPECT_EQ(run.standardError, FailureReportText(status));
  EXPECT_EQ(run.screen, "\nSaving...\n");              // the screen's last line ended
  EXPECT_EQ(run.file, "                  STEEL\r\n");  // buffered records written out
}

TEST(FailureReport, AnArithmeticFailureReportsWithoutAUnitLine) {
  IoStatus status = statusOf(IoFailure::ArithmeticOverflow, "", 0, 0, 0);
  ChildRun run = runReport(status);
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.standardError, "\r\n" + text(IoFailure::ArithmeticOverflow) + "\r\n in _MAIN\r\n");
}

}  // namespace
}  // namespace peltori
