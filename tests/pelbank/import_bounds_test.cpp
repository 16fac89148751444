// pelbank import of tables that no bank could hold or that would drive a
// terminal: a cell longer than its column takes and a header wider than a
// bank stop the reading at once (so no table, however long its cells, takes
// more than a little memory); a control byte in a name or comment is
// refused; a header cell with a blank at an end is told as such.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pelbank/import_fixture.h"
#include "support/run_program.h"
#include "support/sanitizer_build.h"

namespace peltori::testing {
namespace {

const std::string NothingImported = "pelbank: nothing is imported\n";

TEST_F(PelbankImport, ACellPastItsColumnsBoundStopsTheReadingThere) {
  struct Case {
    const char* title;
    std::string csv;
    std::string error;
  };
  std::string wide = "NAME";
  for (int i = 0; i < 100'000; ++i) wide += ",X";
  // After each refused cell a row that is malformed: it is never reached.
  const std::string unread = "LATER,\"never closed\n";
  const Case cases[] = {
      {"a name of 24 bytes", "NAME,COMMENT\nOK,x\n\"" + std::string(24, 'N') + "\",y\n" + unread,
       "in.csv:3:1: error: column 1 (NAME): the name has more than 23 characters; the rest of "
       "the table is not read\n"},
      {"a comment of 76 bytes", "NAME,COMMENT\nOK," + std::string(76, 'C') + "\n" + unread,
       "in.csv:2:4: error: column 2 (COMMENT): the comment has more than 75 characters; the rest "
       "of the table is not read\n"},
      {"a value cell of 1,001 bytes", "NAME,VMOZZ\nOK," + std::string(1000, ' ') + "1\n" + unread,
       "in.csv:2:4: error: column 2 (VMOZZ): the cell is longer than 1000 bytes; the rest of the "
       "table is not read\n"},
      {"a header cell of 1,001 bytes", std::string(1001, 'H') + ",NAME\n" + unread,
       "in.csv:1:1: error: column 1: the header's cell is longer than 1000 bytes; the rest of "
       "the table is not read\n"},
      {"a header of 44 cells", wide.substr(0, 4 + 2 * 43) + "\n" + unread,
       "in.csv:1:90: error: the header has more than 43 cells, the columns of a bank; the rest "
       "of the table is not read\n"},
      {"a header of 100,001 cells", wide + "\n" + unread,
       "in.csv:1:90: error: the header has more than 43 cells, the columns of a bank; the rest "
       "of the table is not read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    RunResult r = import(c.csv);
    EXPECT_EQ(r.err, c.error + NothingImported);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitStatus, 2);
    expectUnchanged();
  }
}

// Counted as the cell's text holds it: blanks included, a doubled quote one
// byte; a value's blanks are read past.
TEST_F(PelbankImport, CellsAtTheirBoundsAreTaken) {
  // A name of 23 bytes, a comment of 75, a value cell of 1,000.
  // ZJOZZ and ZCOZZ too, so that a fire model could use the material.
  const std::string csv = "NAME,COMMENT,VMOZZ,ZJOZZ,ZCOZZ\n\"" + std::string("\"\"") +
                          std::string(20, 'N') + "  \"," + std::string(74, 'C') + " ," +
                          std::string(999, ' ') + "7,0.17,1090\n";
  RunResult r = import(csv);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out, "add material 3 \"\\\"" + std::string(20, 'N') +
                       "\"\nsaved PELNAM and PELDAT: 3 materials\n");
  EXPECT_EQ(dir.read("PELNAM").substr(2 * 100, 100),
            "\"" + std::string(20, 'N') + "  " + std::string(74, 'C') + " \r\n");
}

// Without its bound the reading of these would grow until the machine has
// no memory left: the run gets at most 1 GB of address space, so that such
// a fault fails the test at once (not under AddressSanitizer, whose shadow
// memory needs far more).
std::vector<std::string> WithinAGigabyte(const std::vector<std::string>& arguments) {
  std::vector<std::string> command{PelbankBinary()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (SanitizerBuild) return command;
  command.insert(command.begin(), {"/bin/sh", "-c", "ulimit -v 1048576 && exec \"$0\" \"$@\""});
  return command;
}

TEST_F(PelbankImport, EndlessBytesAreRefusedAtTheirFirstCell) {
  RunResult r = RunProgram(WithinAGigabyte({"import", "/dev/zero", dir.path()}), table.path());
  EXPECT_EQ(r.err,
            "/dev/zero:1:1: error: column 1: the header's cell is longer than 1000 bytes; the rest "
            "of the table is not read\n" +
                NothingImported);
  EXPECT_EQ(r.exitStatus, 2);
  expectUnchanged();
}

// The namelist formats read any file in bounded memory: endless bytes, a
// line of 100 MB and a parameter of 50 million values end with an error at
// the bound's line and column, status 2 and nothing changed, the peak
// resident size of the real program (from wait4) below 16 MiB (told, not
// bounded, in a sanitizer build).
TEST_F(PelbankImport, NamelistInputsPastTheirBoundsEndInLittleMemory) {
  constexpr long BoundKiB = 16 * 1024;
  constexpr size_t MB = 1000 * 1000;
  const std::string lineTooLong =
      ":1:1048577: error: the line is longer than 1048576 bytes; the rest of the file is not "
      "read\n";
  struct Case {
    const char* title;
    std::string file;  // "-": the streamed input
    std::string prefix, pattern;
    size_t repeat;
    std::string err;
  };
  const Case cases[] = {
      {"/dev/zero", "/dev/zero", "", "", 0, "/dev/zero" + lineTooLong},
      {"a line of 100 MB", "-", "&MATL ID='A', DENSITY=", "1", 100 * MB, "<stdin>" + lineTooLong},
      {"50 million values", "-", "&MATL ID='A',\n DENSITY=\n", "1.,\n", 50 * MB,
       "<stdin>:1003:1: error: DENSITY has more than 1000 values; the rest of the file is not "
       "read\n"},
  };
  for (const char* format : {"fds", "cfast"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(format) + ": " + c.title);
      StreamedRunResult r =
          RunStreaming(WithinAGigabyte({"import", "--format", format, c.file, dir.path()}),
                       table.path(), c.prefix, c.pattern, c.repeat, "\n/\n");
      EXPECT_EQ(r.err, c.err + NothingImported);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.exitStatus, 2);
      expectUnchanged();
      std::printf(
          "[ figures  ] import --format %-5s %-17s: peak resident %5.1f MiB (from the "
          "test: %.1f)\n",
          format, c.title, static_cast<double>(r.peakResidentKiB) / 1024,
          static_cast<double>(r.inheritedKiB) / 1024);
      if (!SanitizerBuild) {
        EXPECT_LT(r.peakResidentKiB, BoundKiB);
      }
    }
  }
}

TEST_F(PelbankImport, ControlBytesInNamesAndCommentsAreRefusedAtTheByte) {
  for (char byte : {'\0', '\x1B', '\x07', '\x7F'}) {
    std::string b(1, byte);
    SCOPED_TRACE(static_cast<int>(byte));
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(byte));
    // The comment's byte stands after a doubled quote: column 8 of its line.
    RunResult r = import("NAME,COMMENT\n\"A" + b + "B\",ok\nOK,\"x\"\"" + b + "\"\n");
    EXPECT_EQ(r.err, "in.csv:2:3: error: a control byte (" + std::string(hex) +
                         ") in the name\n"
                         "in.csv:3:8: error: a control byte (" +
                         hex + ") in the comment\n" + NothingImported);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.exitStatus, 2);
    expectUnchanged();
  }
  // A TAB is no control byte here: it is kept as it stands.
  RunResult r = import("NAME,COMMENT\n\"A\tB\",\"x\ty\"\n");
  EXPECT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.out, "add material 3 \"A\\x09B\"\nsaved PELNAM and PELDAT: 3 materials\n");
  EXPECT_EQ(dir.read("PELNAM").substr(200, 100),
            "A\tB" + std::string(20, ' ') + "x\ty" + std::string(72, ' ') + "\r\n");
}

TEST_F(PelbankImport, AHeaderCellWithABlankAtAnEndIsToldOnce) {
  RunResult r = import("NAME ,  VMOZZ\nOK,1\n");
  EXPECT_EQ(r.err,
            "in.csv:1:1: error: \"NAME \" is no column of the bank: a blank at its end\n"
            "in.csv:1:7: error: \"  VMOZZ\" is no column of the bank: a blank at its start\n" +
                NothingImported);
  EXPECT_EQ(r.exitStatus, 2);
  expectUnchanged();
}

}  // namespace
}  // namespace peltori::testing
