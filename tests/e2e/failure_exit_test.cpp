// Runs that end with the failure report: its exact bytes on standard error,
// exit status 4, the screen's last line ended, and the bank files as they
// were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::screens {
namespace {

TEST(EndOfInput, AtTheFirstPause) {
  TempDir dir;
  dir.write("PELNAM", NameFile({"ALPHA"}));
  dir.write("PELDAT", ValueFile(1));
  auto before = Snapshot(dir);
  RunResult run = RunPeltori(dir.path(), "");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err,
            "\r\nEnd of input encountered,\r\n File=CON, Unit=5, Record=1, Position=0\r\n"
            " in _MAIN\r\n");
  EXPECT_EQ(run.err, EndOfInputReport(1));
  EXPECT_EQ(run.out, Opening + "\n");  // the screen's last line is ended
  EXPECT_EQ(Snapshot(dir), before);
}

TEST(EndOfInput, AtTheFirstPauseBeforeAnyFileIsCreated) {
  TempDir dir;
  RunResult run = RunPeltori(dir.path(), "");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err, EndOfInputReport(1));
  EXPECT_EQ(dir.names(), std::vector<std::string>{});  // loading comes after the pause
}

// Each console read counts: the record number is the read statement's.
struct ConsoleEndCase {
  const char* what;
  std::string input;
  long record;
  std::string screenAfterOpening;
};

void PrintTo(const ConsoleEndCase& c, std::ostream* os) { *os << c.what; }

class EndOfInputLater : public ::testing::TestWithParam<ConsoleEndCase> {};

TEST_P(EndOfInputLater, NamesTheReadStatement) {
  const ConsoleEndCase& c = GetParam();
  std::vector<std::string> names = {"ALPHA", "BETA"};
  TempDir dir;
  dir.write("PELNAM", WithLineEnds(NameFile(names), "\n"));  // an Exit would rewrite it
  dir.write("PELDAT", ValueFile(2));
  auto before = Snapshot(dir);
  RunResult run = RunPeltori(dir.path(), c.input);
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err, EndOfInputReport(c.record));
  EXPECT_EQ(run.out, Opening + c.screenAfterOpening + "\n");
  EXPECT_EQ(Snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, EndOfInputLater,
    ::testing::Values(
        ConsoleEndCase{"at_the_list_pause", "\n", 2, List({"ALPHA", "BETA"})},
        ConsoleEndCase{"at_the_menu", "\n\n", 3, List({"ALPHA", "BETA"}) + Menu},
        ConsoleEndCase{"after_an_unknown_answer", "\n\nx\n\n", 5,
                       List({"ALPHA", "BETA"}) + Menu + List({"ALPHA", "BETA"}) + Menu},
        ConsoleEndCase{"ctrl_z_ends_the_input", "\n\x1a\nE\n", 2, List({"ALPHA", "BETA"})}),
    [](const auto& info) { return std::string(info.param.what); });

// The value file ends before every material has its record: the read that
// finds no record is named by its number.
struct ShortValueFileCase {
  const char* what;
  int materials;
  std::optional<std::string> valueFile;  // none: missing
  long record;
};

void PrintTo(const ShortValueFileCase& c, std::ostream* os) { *os << c.what; }

class ShortValueFile : public ::testing::TestWithParam<ShortValueFileCase> {};

TEST_P(ShortValueFile, EndsWithTheReportOnPeldat) {
  const ShortValueFileCase& c = GetParam();
  TempDir dir;
  dir.write("PELNAM", NameFile(MaterialNames(c.materials)));
  if (c.valueFile) dir.write("PELDAT", *c.valueFile);
  RunResult run = RunPeltori(dir.path(), "\n\nE\n");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err, ReportAt(IoFailure::EndOfInput, "PELDAT", 8, c.record, 0));
  EXPECT_EQ(run.out, Opening + "\n");
  EXPECT_EQ(dir.read("PELNAM"), NameFile(MaterialNames(c.materials)));
  EXPECT_EQ(dir.read("PELDAT"), c.valueFile.value_or(""));  // a missing one is created empty
}

INSTANTIATE_TEST_SUITE_P(
    Files, ShortValueFile,
    ::testing::Values(ShortValueFileCase{"three_records_for_five", 5, ValueFile(3), 4},
                      ShortValueFileCase{"empty", 2, std::string(), 1},
                      ShortValueFileCase{"missing", 2, std::nullopt, 1},
                      ShortValueFileCase{"ctrl_z_after_one", 2,
                                         ValueFile(1) + "\x1a" + ValueFile(1), 2}),
    [](const auto& info) { return std::string(info.param.what); });

// A value field of ten asterisks (what a negative value looks like in a
// file from elsewhere) cannot be read: the report names the record and
// the column where the field ends.
class AsterisksInRecord2 : public ::testing::TestWithParam<int> {};

TEST_P(AsterisksInRecord2, NameTheRecordAndTheFieldsLastColumn) {
  int field = GetParam();
  std::string second = ValueRecord(2);
  second.replace(static_cast<size_t>(10 * (field - 1)), 10, "**********");
  TempDir dir;
  dir.write("PELNAM", NameFile(MaterialNames(3)));
  dir.write("PELDAT", ValueRecord(1) + second + ValueRecord(3));
  auto before = Snapshot(dir);
  RunResult run = RunPeltori(dir.path(), "\n\nE\n");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err, ReportAt(IoFailure::InvalidCharacter, "PELDAT", 8, 2, 10L * field));
  EXPECT_EQ(run.out, Opening + "\n");
  EXPECT_EQ(Snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Fields, AsterisksInRecord2, ::testing::Values(1, 3, 21, 40),
                         [](const auto& info) { return "field_" + std::to_string(info.param); });

// A value beyond what a double holds, one way or the other.
struct OutOfRangeCase {
  const char* fixture;
  IoFailure failure;
};

void PrintTo(const OutOfRangeCase& c, std::ostream* os) { *os << c.fixture; }

class ValueOutOfRange : public ::testing::TestWithParam<OutOfRangeCase> {};

TEST_P(ValueOutOfRange, EndsWithTheArithmeticReport) {
  TempDir dir;
  dir.write("PELNAM", NameFile({"ALPHA"}));
  dir.write("PELDAT", Fixture(GetParam().fixture));
  auto before = Snapshot(dir);
  RunResult run = RunPeltori(dir.path(), "\n\nE\n");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err, ReportWithoutUnit(GetParam().failure));
  EXPECT_EQ(run.err.find("Unit="), std::string::npos);
  EXPECT_EQ(run.out, Opening + "\n");
  EXPECT_EQ(Snapshot(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Values, ValueOutOfRange,
                         ::testing::Values(OutOfRangeCase{"bank/PELDAT.beyond_double_range",
                                                          IoFailure::ArithmeticOverflow},
                                           OutOfRangeCase{"bank/PELDAT.below_double_range",
                                                          IoFailure::ArithmeticUnderflow}));

// A bank file that is no regular file (a device, a FIFO, a directory, or a
// link to one) ends the run at the load, before anything is read or
// replaced; a FIFO does not hold the run (a run that hung would be killed
// by the runner and fail).
struct NotRegularCase {
  const char* what;
  const char* file;   // the one that is no regular file
  std::string names;  // PELNAM's bytes when it is a regular file
  enum Kind { DevNull, DevZero, Fifo, Directory } kind;
};

void PrintTo(const NotRegularCase& c, std::ostream* os) { *os << c.what; }

class NotRegular : public ::testing::TestWithParam<NotRegularCase> {};

TEST_P(NotRegular, EndsTheRunAtTheLoadAndTouchesNothing) {
  const NotRegularCase& c = GetParam();
  TempDir dir;
  std::string other = std::string(c.file) == "PELNAM" ? "PELDAT" : "PELNAM";
  if (other == "PELNAM")
    dir.write("PELNAM", c.names);
  else
    dir.write("PELDAT", ValueFile(1));
  std::string path = dir.pathOf(c.file);
  switch (c.kind) {
    case NotRegularCase::DevNull: ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0); break;
    case NotRegularCase::DevZero: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
    case NotRegularCase::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
    case NotRegularCase::Directory: ASSERT_EQ(::mkdir(path.c_str(), 0755), 0); break;
  }
  const auto before = Snapshot(dir);
  RunResult run = RunPeltori(dir.path(), "\n\nE\n");
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err, ReportOn(IoFailure::NotRegularFile, c.file, 8));
  EXPECT_EQ(run.out, Opening + "\n");
  EXPECT_EQ(Snapshot(dir), before);
  struct stat st {};
  if (c.kind == NotRegularCase::DevNull) {
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

INSTANTIATE_TEST_SUITE_P(
    BankFiles, NotRegular,
    ::testing::Values(
        NotRegularCase{"pelnam_link_to_dev_null", "PELNAM", "", NotRegularCase::DevNull},
        NotRegularCase{"pelnam_link_to_dev_zero", "PELNAM", "", NotRegularCase::DevZero},
        NotRegularCase{"pelnam_fifo", "PELNAM", "", NotRegularCase::Fifo},
        NotRegularCase{"pelnam_directory", "PELNAM", "", NotRegularCase::Directory},
        NotRegularCase{"peldat_link_to_dev_null", "PELDAT", NameFile({"ALPHA"}),
                       NotRegularCase::DevNull},
        NotRegularCase{"peldat_fifo", "PELDAT", NameFile({"ALPHA"}), NotRegularCase::Fifo},
        NotRegularCase{"peldat_directory", "PELDAT", NameFile({"ALPHA"}),
                       NotRegularCase::Directory},
        // With an empty bank the value file is not read, but still looked at.
        NotRegularCase{"peldat_directory_behind_an_empty_bank", "PELDAT", "",
                       NotRegularCase::Directory},
        NotRegularCase{"peldat_fifo_behind_an_empty_bank", "PELDAT", Terminator,
                       NotRegularCase::Fifo}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace peltori::testing::screens
