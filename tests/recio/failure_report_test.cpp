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

std::string text(IoFailure kind) { return std::string(FailureText(kind)); }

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
  struct Row {
    IoFailure kind;
    UnitLine line;
  };
  const Row rows[] = {
      {IoFailure::EndOfInput, UnitLine::RecordPosition},
      {IoFailure::InvalidCharacter, UnitLine::RecordPosition},
      {IoFailure::ReadFailure, UnitLine::RecordPosition},
      {IoFailure::WriteFailure, UnitLine::RecordPosition},
      {IoFailure::CloseFailure, UnitLine::FileAndUnit},
      {IoFailure::CannotCreate, UnitLine::FileAndUnit},
      {IoFailure::FileNotFound, UnitLine::FileAndUnit},
      {IoFailure::CannotReplace, UnitLine::FileAndUnit},
      {IoFailure::NotRegularFile, UnitLine::FileAndUnit},
      {IoFailure::TooManyFiles, UnitLine::None},
      {IoFailure::ArithmeticOverflow, UnitLine::None},
      {IoFailure::ArithmeticUnderflow, UnitLine::None},
      {IoFailure::InvalidOperation, UnitLine::None},
  };
  std::set<std::string> texts;
  for (const auto& row : rows) {
    EXPECT_EQ(unitLineOf(row.kind), row.line) << static_cast<int>(row.kind);
    std::string t = text(row.kind);
    EXPECT_FALSE(t.empty());
    EXPECT_EQ(t.find_first_of("\r\n"), std::string::npos) << t;
    EXPECT_TRUE(texts.insert(t).second) << "shared text: " << t;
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
    FailureReport(units, status);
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
