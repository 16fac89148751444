// Units: records written to and read from the console and the bank files,
// and the opening and closing of the units.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "recio/failure_report.h"
#include "recio/fields.h"
#include "recio/free_form_reader.h"
#include "recio/unit.h"
#include "recio/unit_internals.h"
#include "support/memory_console.h"
#include "support/memory_file.h"
#include "support/temp_dir.h"

namespace peltori {
namespace {

using testing::Console;
using testing::MemoryFile;

// ---------------------------------------------------------------------------
// Helpers

using testing::TempDir;

// A bank unit on a file in memory.
struct BankFile {
  explicit BankFile(std::string_view contents = {}) : file(contents) {
    unit.bindFile("PELDAT", file.dupFd(), true);
  }
  MemoryFile file;
  Unit unit{Unit::BankUnitNumber};
};

std::string blanks(size_t n) { return std::string(n, ' '); }

// ---------------------------------------------------------------------------
// WriteRecords: one statement, on the screen and on disk

struct WriteCase {
  const char* layout;
  std::vector<Item> items;
  std::string screen;  // what the screen receives (before the close)
  std::string disk;    // what the file receives
};

std::vector<WriteCase> writeCases() {
  static const std::string comment80 = std::string(75, 'c') + "TAIL!";
  return {
      {"' The data bank is empty.'",
       {},
       "\nThe data bank is empty.",
       " The data bank is empty.\r\n"},
      {"' Current data for ', A23, ' is'",
       {"STEEL"},
       "\nCurrent data for " + blanks(18) + "STEEL is",
       " Current data for " + blanks(18) + "STEEL is\r\n"},
      // Items exhausted: the literals up to the next field are still written.
      {"' Current data for ', A23, ' is'", {}, "\nCurrent data for ", " Current data for \r\n"},
      {"' Item', I3, ' of', I3, ' done'", {5}, "\nItem  5 of", " Item  5 of\r\n"},
      // Leading and doubled record ends make empty records.
      {"///' x'", {}, "\n\n\n\nx", "\r\n\r\n\r\n x\r\n"},
      {"' a', /, /, ' b'", {}, "\na\n\nb", " a\r\n\r\n b\r\n"},
      {"' a'/", {}, "\na\n", " a\r\n\r\n"},
      {"/", {}, "\n\n", "\r\n\r\n"},
      {"", {}, "\n", "\r\n"},
      {"A23", {}, "\n", "\r\n"},
      // A skip writes blanks only when a character follows in the record.
      {"' ab', 5X", {}, "\nab", " ab\r\n"},
      {"' ab', 5X, 'c'", {}, "\nab     c", " ab     c\r\n"},
      {"' ab', 3X, /, ' c'", {}, "\nab\nc", " ab\r\n c\r\n"},
      {"2X, /, ' a'", {}, "\n\na", "\r\n a\r\n"},
      {"1X, A1", {"y"}, "\ny", " y\r\n"},
      {"A3, 2X", {"abc"}, "\nbc", "abc\r\n"},
      {"' Enter your choice: A, C, D, E, S or V'",
       {},
       "\nEnter your choice: A, C, D, E, S or V",
       " Enter your choice: A, C, D, E, S or V\r\n"},
      {"' It''s'", {}, "\nIt's", " It's\r\n"},
      {"A23", {" "}, "\n" + blanks(22), blanks(23) + "\r\n"},
      {"A23, A75",
       {"GLASS WOOL", std::string_view(comment80)},
       "\n" + blanks(12) + "GLASS WOOL" + comment80.substr(0, 75),
       blanks(13) + "GLASS WOOL" + comment80.substr(0, 75) + "\r\n"},
      {"I3, 1X, A23",
       {3, "STEEL"},
       "\n 3 " + blanks(18) + "STEEL",
       "  3 " + blanks(18) + "STEEL\r\n"},
      {"3(I3,1X,A23)",
       {1, "A", 2, "B"},
       "\n 1 " + blanks(22) + "A  2 " + blanks(22) + "B",
       "  1 " + blanks(22) + "A  2 " + blanks(22) + "B\r\n"},
      {"I3, 2X, A6, 5X, E10.5, 3X, A37",
       {3, "ZJOZZ ", 850.0, "DENSITY"},
       "\n 3  ZJOZZ      .85000E+03   " + blanks(30) + "DENSITY",
       "  3  ZJOZZ      .85000E+03   " + blanks(30) + "DENSITY\r\n"},
      {"I3", {1000}, "\n**", "***\r\n"},
      {"E10.5", {-2.5e-3}, "\n*********", "**********\r\n"},
      {"E10.5:4", {-0.0123}, "\n.1230E-01", "-.1230E-01\r\n"},
      {"E10.5:4", {0.0123}, "\n12300E-01", ".12300E-01\r\n"},
      {"E10.5", {1e150}, "\n10000+151", ".10000+151\r\n"},
  };
}

TEST(WriteRecords, LaysOutTheItemsOnTheScreenAndOnDisk) {
  for (const auto& c : writeCases()) {
    RecordFormat format(c.layout);
    {
      Console console;
      IoStatus s = WriteRecords(console.units.consoleOut, format, c.items);
      EXPECT_TRUE(s.ok()) << c.layout;
      EXPECT_EQ(UnitInternals::flushOutput(console.units.consoleOut).code(), 0);
      EXPECT_EQ(console.shown(), c.screen) << c.layout;
    }
    {
      BankFile bank;
      IoStatus s = WriteRecords(bank.unit, format, c.items);
      EXPECT_TRUE(s.ok()) << c.layout;
      EXPECT_TRUE(CloseUnit(bank.unit).ok());
      EXPECT_EQ(bank.file.bytes(), c.disk) << c.layout;
    }
  }
}

TEST(WriteRecords, AValueRecordIsFortyExponentFieldsInFourHundredColumns) {
  std::vector<Item> values;
  std::string expected;
  for (int i = 1; i <= 40; ++i) {
    values.emplace_back(i * 1.5);
    std::string field;
    WriteExponentField(field, 10, 5, i * 1.5);
    expected += field;
  }
  BankFile bank;
  ASSERT_TRUE(WriteRecords(bank.unit, RecordFormat("40E10.5"), values).ok());
  ASSERT_TRUE(CloseUnit(bank.unit).ok());
  EXPECT_EQ(bank.file.bytes(), expected + "\r\n");
  EXPECT_EQ(expected.size(), 400u);
  EXPECT_EQ(expected.substr(0, 20), ".15000E+01.30000E+01");
}

// One statement of more records than a block holds: the output is handed
// on a block at a time within the statement, and every record is whole, on
// disk and on the screen, whatever the block's end falls on.
TEST(WriteRecords, AStatementOfManyBlocksWritesEveryRecordWhole) {
  const RecordFormat format("I6, 2X, A3, 4X");
  std::vector<Item> items;
  std::string disk;
  std::string screen;
  for (std::int32_t n = 0; n < 40000; ++n) {
    items.emplace_back(n * 7);
    items.emplace_back(n % 3 == 0 ? "abc" : "x");
    std::string number = std::to_string(n * 7);
    std::string record =
        std::string(6 - number.size(), ' ') + number + "  " + (n % 3 == 0 ? "abc" : "  x");
    disk += record + "\r\n";
    screen += "\n" + record.substr(1);
  }
  {
    BankFile bank;
    ASSERT_TRUE(WriteRecords(bank.unit, format, items).ok());
    ASSERT_TRUE(CloseUnit(bank.unit).ok());
    EXPECT_EQ(bank.file.bytes().size(), disk.size());
    EXPECT_TRUE(bank.file.bytes() == disk);
  }
  {
    Console console;
    ASSERT_TRUE(WriteRecords(console.units.consoleOut, format, items).ok());
    ASSERT_EQ(UnitInternals::flushOutput(console.units.consoleOut).code(), 0);
    EXPECT_EQ(console.shown().size(), screen.size());
    EXPECT_TRUE(console.shown() == screen);
  }
}

TEST(WriteRecords, EachStatementStartsAFreshRecord) {
  const RecordFormat prompt("' Name', 3X");
  const RecordFormat line("' Next'");
  Console console;
  ASSERT_TRUE(WriteRecords(console.units.consoleOut, prompt).ok());
  ASSERT_TRUE(WriteRecords(console.units.consoleOut, line).ok());
  BankFile bank;
  ASSERT_TRUE(WriteRecords(bank.unit, prompt).ok());
  ASSERT_TRUE(WriteRecords(bank.unit, line).ok());
  ASSERT_TRUE(CloseUnit(bank.unit).ok());
  ASSERT_TRUE(CloseUnit(console.units.consoleOut).ok());
  EXPECT_EQ(console.shown(), "\nName\nNext\n");
  EXPECT_EQ(bank.file.bytes(), " Name\r\n Next\r\n");
  EXPECT_EQ(bank.unit.recordCount(), 2);
}

// ---------------------------------------------------------------------------
// The screen: held until the console is asked for input, or the close

TEST(ConsoleOutput, IsHeldUntilTheNextReadFromTheConsole) {
  Console console("yes\r\n");
  ASSERT_TRUE(WriteRecords(console.units.consoleOut, RecordFormat("' Continue?'")).ok());
  EXPECT_EQ(console.shown(), "");
  char answer = '#';
  ASSERT_TRUE(
      ReadRecords(console.units.consoleIn, RecordFormat("A1"), {std::span<char>(&answer, 1)}).ok());
  EXPECT_EQ(console.shown(), "\nContinue?");
  EXPECT_EQ(answer, 'y');
}

// Answers that have come already are taken without showing the screen
// between them; before the system is asked for more, a read that may wait,
// everything is shown.
TEST(ConsoleOutput, IsShownBeforeTheSystemIsAskedForInputAndNotBetweenAnswersAlreadyRead) {
  Console console("a\r\nb\r\n");
  Unit& in = console.units.consoleIn;
  Unit& out = console.units.consoleOut;
  char answer = '#';
  auto ask = [&](const char* prompt) {
    EXPECT_TRUE(WriteRecords(out, RecordFormat(prompt)).ok());
    answer = '#';
    EXPECT_TRUE(ReadRecords(in, RecordFormat("A1"), {std::span<char>(&answer, 1)}).ok());
  };
  ask("' First?'");  // both lines are read in one go, after the screen is shown
  EXPECT_EQ(answer, 'a');
  EXPECT_EQ(console.shown(), "\nFirst?");
  ask("' Second?'");  // its answer is there already: nothing is asked of the system
  EXPECT_EQ(answer, 'b');
  EXPECT_EQ(console.shown(), "\nFirst?");
  // The next answer is yet to come: the screen is whole before it is asked for.
  console.keyboard.append("c\r\n");
  ask("' Third?'");
  EXPECT_EQ(answer, 'c');
  EXPECT_EQ(console.shown(), "\nFirst?\nSecond?\nThird?");
}

// Through a pipe, as a script answers, the screen is shown whenever the
// program may wait: here the first line of a free-form answer came with
// the answer before it, and its second line is written only once the
// prompt is on the screen; the read that waits for it gets it.
TEST(ConsoleOutput, AReadThatWaitsForALineWaitsWithTheScreenShown) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  MemoryFile screen;
  Units units;
  units.consoleOut.bindConsole(pipeEnds[0], screen.fd(), nullptr);
  units.consoleIn.bindConsole(pipeEnds[0], screen.fd(), &units.consoleOut);
  ASSERT_EQ(::write(pipeEnds[1], "x\n3\n", 4), 4);
  ASSERT_TRUE(WriteRecords(units.consoleOut, RecordFormat("' Name?'")).ok());
  char name = '#';
  ASSERT_TRUE(ReadRecords(units.consoleIn, RecordFormat("A1"), {std::span<char>(&name, 1)}).ok());
  EXPECT_EQ(name, 'x');
  ASSERT_TRUE(WriteRecords(units.consoleOut, RecordFormat("' Item, value?'")).ok());
  std::atomic<bool> promptSeen = false;
  std::thread typist([&] {
    for (int i = 0; i < 6000 && !promptSeen; ++i) {
      promptSeen = screen.bytes().find("value?") != std::string::npos;
      if (!promptSeen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(::write(pipeEnds[1], "850\n", 4), 4);
    ::close(pipeEnds[1]);
  });
  std::int32_t item = 0;
  double value = 0;
  IoStatus read = FreeFormRead(units.consoleIn, {Destination(&item), Destination(&value)});
  typist.join();
  EXPECT_TRUE(promptSeen) << "the read waited with the prompt held";
  EXPECT_TRUE(read.ok()) << read.code();
  EXPECT_EQ(item, 3);
  EXPECT_EQ(value, 850.0);
  EXPECT_EQ(screen.bytes(), "\nName?\nItem, value?");
  CloseAllUnits(units);
  ::close(pipeEnds[0]);
}

// A screen that cannot be shown before a read fails that read as the
// screen's write, naming the screen's unit, and every later read the same,
// without taking any input.
TEST(ConsoleOutput, AScreenThatCannotBeShownBeforeAReadIsThatReadsFailure) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  MemoryFile keyboard("a\r\nb\r\n");
  Units units;
  units.consoleOut.bindConsole(keyboard.fd(), full, nullptr);
  units.consoleIn.bindConsole(keyboard.fd(), full, &units.consoleOut);
  ASSERT_TRUE(WriteRecords(units.consoleOut, RecordFormat("' Answer?'")).ok());
  char answer = '#';
  for (int i = 0; i < 2; ++i) {
    IoStatus s = ReadRecords(units.consoleIn, RecordFormat("A1"), {std::span<char>(&answer, 1)});
    EXPECT_EQ(s.kind, IoFailure::WriteFailure);
    EXPECT_EQ(s.unit, Unit::ConsoleOutNumber);
    EXPECT_EQ(s.file, "CON");
    EXPECT_EQ(s.record, 1);
    EXPECT_EQ(s.error, ENOSPC);
  }
  EXPECT_EQ(answer, '#');
  EXPECT_EQ(::lseek(keyboard.fd(), 0, SEEK_CUR), 0);          // nothing was read
  units.consoleIn.bindConsole(keyboard.fd(), full, nullptr);  // a fresh console reads again
  EXPECT_TRUE(ReadRecords(units.consoleIn, RecordFormat("A1"), {std::span<char>(&answer, 1)}).ok());
  EXPECT_EQ(answer, 'a');
  CloseAllUnits(units);
  ::close(full);
}

// What the interrupt handler shows: the whole records held, once; none
// that were handed on already, and none of a unit that is gone.
TEST(ConsoleOutput, TheHandlerShowsTheHeldRecordsOnceAndNothingHandedOnOrGone) {
  {
    Console console("yes\r\n");
    ASSERT_TRUE(WriteRecords(console.units.consoleOut, RecordFormat("' First'")).ok());
    char answer = '#';
    ASSERT_TRUE(
        ReadRecords(console.units.consoleIn, RecordFormat("A1"), {std::span<char>(&answer, 1)})
            .ok());
    ASSERT_EQ(console.shown(), "\nFirst");
    ASSERT_TRUE(WriteRecords(console.units.consoleOut, RecordFormat("' Second'/' Third'")).ok());
    EXPECT_EQ(console.shown(), "\nFirst");
    ShowHeldScreenFromSignal();
    EXPECT_EQ(console.shown(), "\nFirst\nSecond\nThird");
    ShowHeldScreenFromSignal();
    EXPECT_EQ(console.shown(), "\nFirst\nSecond\nThird");
  }
  MemoryFile keyboard;
  MemoryFile screen;
  {
    Units units;
    units.consoleOut.bindConsole(keyboard.fd(), screen.fd(), nullptr);
    ASSERT_TRUE(WriteRecords(units.consoleOut, RecordFormat("' Gone'")).ok());
  }  // the units go without a close: their held records with them
  ShowHeldScreenFromSignal();
  EXPECT_EQ(screen.bytes(), "");
  {
    Units units;
    units.consoleOut.bindConsole(keyboard.fd(), screen.fd(), nullptr);
    ASSERT_TRUE(WriteRecords(units.consoleOut, RecordFormat("' Closed'")).ok());
    ASSERT_TRUE(CloseUnit(units.consoleOut).ok());
    ShowHeldScreenFromSignal();
    EXPECT_EQ(screen.bytes(), "\nClosed\n");
  }
}

TEST(ConsoleOutput, TheCloseEndsTheLastScreenLineOnceAndOnlyAfterAWrite) {
  {
    Console console;
    ASSERT_TRUE(WriteRecords(console.units.consoleOut, RecordFormat("' Bye'")).ok());
    EXPECT_TRUE(console.units.consoleOut.lastWasWrite());
    EXPECT_TRUE(CloseUnit(console.units.consoleOut).ok());
    EXPECT_TRUE(CloseUnit(console.units.consoleOut).ok());
    EXPECT_FALSE(console.units.consoleOut.isOpen());
    EXPECT_EQ(console.shown(), "\nBye\n");
  }
  {
    Console console;
    EXPECT_TRUE(CloseAllUnits(console.units).ok());
    EXPECT_EQ(console.shown(), "");
  }
  {
    // A read from the keyboard after the last write still leaves the
    // screen's line to be ended at the close.
    Console console("Y\r\n");
    ASSERT_TRUE(WriteRecords(console.units.consoleOut, RecordFormat("' Sure?'")).ok());
    char answer = '#';
    ASSERT_TRUE(
        ReadRecords(console.units.consoleIn, RecordFormat("A1"), {std::span<char>(&answer, 1)})
            .ok());
    EXPECT_TRUE(CloseAllUnits(console.units).ok());
    EXPECT_EQ(console.shown(), "\nSure?\n");
  }
}

TEST(ConsoleOutput, ALongScreenIsShownWhole) {
  Console console;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    ASSERT_TRUE(
        WriteRecords(console.units.consoleOut, RecordFormat("I3, 1X, A23"), {i % 1000, "MATERIAL"})
            .ok());
    std::string record;
    WriteIntegerField(record, 3, i % 1000);
    expected += "\n" + record.substr(1) + " " + blanks(15) + "MATERIAL";
  }
  ASSERT_TRUE(CloseUnit(console.units.consoleOut).ok());
  EXPECT_EQ(console.shown(), expected + "\n");
}

TEST(ConsoleOutput, TheCursorStandsOnALineFromTheFirstWriteUntilTheClose) {
  Console console;
  ASSERT_TRUE(WriteRecords(console.units.consoleOut, RecordFormat("' x'")).ok());
  EXPECT_TRUE(ConsoleCursorOnLine());
  ASSERT_TRUE(CloseUnit(console.units.consoleOut).ok());
  EXPECT_FALSE(ConsoleCursorOnLine());
}

// ---------------------------------------------------------------------------
// OpenUnit and CloseUnit on disk

std::string tenRecords() {
  std::string out;
  for (int i = 0; i < 10; ++i) out += " OLD RECORD " + std::to_string(i) + "\r\n";
  return out;
}

TEST(OpenUnit, WithoutStatusCreatesAMissingFileEmptyAtOnce) {
  TempDir dir;
  Units units;
  IoStatus s = OpenUnit(units, units.bank, dir.pathOf("PELNAM"), OpenStatus::Unknown);
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(dir.exists("PELNAM"));
  EXPECT_EQ(dir.read("PELNAM"), "");
  EXPECT_EQ(units.bank.fileName(), dir.pathOf("PELNAM"));
  EXPECT_FALSE(units.bank.isConsole());
  EXPECT_TRUE(CloseUnit(units.bank).ok());
  EXPECT_EQ(dir.read("PELNAM"), "");
}

TEST(OpenUnit, WithOldAMissingFileIsNotFoundAndNotCreated) {
  TempDir dir;
  Units units;
  IoStatus s = OpenUnit(units, units.bank, dir.pathOf("PELDAT"), OpenStatus::Old);
  EXPECT_EQ(s.kind, IoFailure::FileNotFound);
  EXPECT_EQ(s.file, dir.pathOf("PELDAT"));
  EXPECT_EQ(s.unit, 8);
  EXPECT_FALSE(units.bank.isOpen());
  EXPECT_FALSE(dir.exists("PELDAT"));
}

TEST(OpenUnit, WithOldAnExistingFileOpensUnchanged) {
  TempDir dir;
  dir.write("PELDAT", tenRecords());
  Units units;
  ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("PELDAT"), OpenStatus::Old).ok());
  EXPECT_TRUE(CloseUnit(units.bank).ok());
  EXPECT_EQ(dir.read("PELDAT"), tenRecords());
}

TEST(OpenUnit, AFileThatCannotBeCreatedIsAFailureOfTheOpen) {
  TempDir dir;
  Units units;
  IoStatus s = OpenUnit(units, units.bank, dir.pathOf("missing/PELNAM"), OpenStatus::Unknown);
  EXPECT_EQ(s.kind, IoFailure::CannotCreate);
  EXPECT_EQ(s.file, dir.pathOf("missing/PELNAM"));
  EXPECT_EQ(s.unit, 8);
  EXPECT_FALSE(units.bank.isOpen());
  EXPECT_EQ(UnitLineOf(s.kind), UnitLine::FileAndUnit);
}

TEST(OpenUnit, TheNameIsTakenFromTheBlankPaddedVariable) {
  TempDir dir;
  Units units;
  std::string variable = "   " + dir.pathOf("PELNAM") + "     trailing words";
  ASSERT_TRUE(OpenUnit(units, units.bank, variable, OpenStatus::Unknown).ok());
  EXPECT_EQ(units.bank.fileName(), dir.pathOf("PELNAM"));
  EXPECT_TRUE(CloseUnit(units.bank).ok());
  EXPECT_TRUE(dir.exists("PELNAM"));

  EXPECT_EQ(UnitFileName("PELNAM              "), "PELNAM");
  EXPECT_EQ(UnitFileName("  PELNAM    "), "PELNAM");
  EXPECT_EQ(UnitFileName("PEL NAM"), "PEL");
  EXPECT_EQ(UnitFileName("      "), "");
  EXPECT_EQ(UnitFileName(""), "");
}

TEST(OpenUnit, TheConsoleNameInAnyCaseBindsTheConsole) {
  for (const char* name : {"CON", "con", "Con", "  CON     "}) {
    Units units;
    ASSERT_TRUE(OpenUnit(units, units.consoleOut, name, OpenStatus::Old).ok()) << name;
    EXPECT_TRUE(units.consoleOut.isConsole()) << name;
    EXPECT_EQ(units.consoleOut.fileName(), "CON");
    EXPECT_TRUE(CloseUnit(units.consoleOut).ok());  // nothing written: nothing shown
  }
  TempDir dir;
  Units units;
  ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("CONX"), OpenStatus::Unknown).ok());
  EXPECT_FALSE(units.bank.isConsole());
  EXPECT_TRUE(CloseUnit(units.bank).ok());
}

TEST(OpenUnit, RewritingTenRecordsWithSevenLeavesExactlySeven) {
  TempDir dir;
  dir.write("PELNAM", tenRecords());
  Units units;
  ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("PELNAM"), OpenStatus::Unknown).ok());
  EXPECT_EQ(dir.read("PELNAM"), tenRecords()) << "the open itself changes nothing";
  std::string expected;
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(WriteRecords(units.bank, RecordFormat("' NEW', I3"), {i}).ok());
    expected += " NEW  " + std::to_string(i) + "\r\n";
  }
  ASSERT_TRUE(CloseUnit(units.bank).ok());
  EXPECT_EQ(dir.read("PELNAM"), expected);
}

TEST(OpenUnit, ALargeRewriteOfALargerFileLeavesOnlyTheNewRecords) {
  TempDir dir;
  dir.write("PELDAT", std::string(300000, 'o'));
  Units units;
  ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("PELDAT"), OpenStatus::Unknown).ok());
  std::string expected;
  std::vector<Item> values(40, Item(0.25));
  for (int i = 0; i < 500; ++i) {
    ASSERT_TRUE(WriteRecords(units.bank, RecordFormat("40E10.5"), values).ok());
    std::string record;
    for (int j = 0; j < 40; ++j) record += ".25000E+00";
    expected += record + "\r\n";
  }
  ASSERT_TRUE(CloseUnit(units.bank, CloseMode::SyncToDisk).ok());
  EXPECT_EQ(dir.read("PELDAT"), expected);
}

TEST(OpenUnit, AFileOpenedAndClosedWithoutAWriteKeepsItsContents) {
  TempDir dir;
  dir.write("PELNAM", tenRecords());
  Units units;
  ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("PELNAM"), OpenStatus::Unknown).ok());
  ASSERT_TRUE(CloseUnit(units.bank).ok());
  EXPECT_EQ(dir.read("PELNAM"), tenRecords());

  // Reading does not count as a write either.
  ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("PELNAM"), OpenStatus::Unknown).ok());
  char name[23];
  ASSERT_TRUE(ReadRecords(units.bank, RecordFormat("A23"), {std::span<char>(name)}).ok());
  ASSERT_TRUE(ReadRecords(units.bank, RecordFormat("A23"), {std::span<char>(name)}).ok());
  ASSERT_TRUE(CloseUnit(units.bank).ok());
  EXPECT_EQ(dir.read("PELNAM"), tenRecords());
}

TEST(OpenUnit, AWriteAfterReadsCutsTheFileWhereTheReadsEnded) {
  struct Case {
    std::string contents;
    std::string rewritten;
  };
  const Case cases[] = {
      {tenRecords(), " OLD RECORD 0\r\n OLD RECORD 1\r\n NEW\r\n"},
      {"r0\nr1\nr2\n", "r0\nr1\n NEW\r\n"},
      {"r0\rr1\rr2\r", "r0\rr1\r NEW\r\n"},
      {"r0\r\nr1\r\n", "r0\r\nr1\r\n NEW\r\n"},  // the LF after the last CR is part of it
      {"r0\r\nr1\r\rr2", "r0\r\nr1\r NEW\r\n"},  // a lone CR owes no LF
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write("PELNAM", c.contents);
    Units units;
    ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("PELNAM"), OpenStatus::Unknown).ok());
    char name[23];
    ASSERT_TRUE(ReadRecords(units.bank, RecordFormat("A23"), {std::span<char>(name)}).ok());
    ASSERT_TRUE(ReadRecords(units.bank, RecordFormat("A23"), {std::span<char>(name)}).ok());
    ASSERT_TRUE(WriteRecords(units.bank, RecordFormat("' NEW'")).ok());
    ASSERT_TRUE(CloseUnit(units.bank).ok());
    EXPECT_EQ(dir.read("PELNAM"), c.rewritten) << "'" << c.contents << "'";
  }
}

TEST(Statements, OnAUnitThatIsNotOpenFailWithoutTouchingAnyFile) {
  TempDir dir;
  Units units;
  char c = '#';
  EXPECT_EQ(ReadRecords(units.bank, RecordFormat("A1"), {std::span<char>(&c, 1)}).kind,
            IoFailure::ReadFailure);
  EXPECT_EQ(WriteRecords(units.bank, RecordFormat("' x'")).kind, IoFailure::WriteFailure);
  // Closed after use, its old descriptor may already belong to another file.
  ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("PELNAM"), OpenStatus::Unknown).ok());
  ASSERT_TRUE(CloseUnit(units.bank).ok());
  dir.write("OTHER", "keep\r\n");
  int other = ::open(dir.pathOf("OTHER").c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_EQ(WriteRecords(units.bank, RecordFormat("' x'")).kind, IoFailure::WriteFailure);
  EXPECT_TRUE(CloseUnit(units.bank).ok());
  ::close(other);
  EXPECT_EQ(dir.read("OTHER"), "keep\r\n");
  EXPECT_EQ(dir.read("PELNAM"), "");
  EXPECT_EQ(c, '#');
}

TEST(OpenUnit, EachOpenStartsAFreshUnitAndClosesTheOneBefore) {
  TempDir dir;
  dir.write("PELDAT", " ONE\r\n");
  Units units;
  ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("PELNAM"), OpenStatus::Unknown).ok());
  ASSERT_TRUE(WriteRecords(units.bank, RecordFormat("' NAME'")).ok());
  // Opening the unit on another file writes out and closes the first.
  ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("PELDAT"), OpenStatus::Old).ok());
  EXPECT_EQ(dir.read("PELNAM"), " NAME\r\n");
  EXPECT_EQ(units.bank.recordCount(), 0);
  char text[4];
  ASSERT_TRUE(ReadRecords(units.bank, RecordFormat("A4"), {std::span<char>(text)}).ok());
  EXPECT_TRUE(ReadRecords(units.bank, RecordFormat("A4"), {std::span<char>(text)}).endOfInput());
  EXPECT_TRUE(units.bank.endOfInputSeen());
  // Opened again, the same file reads from its start.
  ASSERT_TRUE(OpenUnit(units, units.bank, dir.pathOf("PELDAT"), OpenStatus::Old).ok());
  EXPECT_FALSE(units.bank.endOfInputSeen());
  EXPECT_EQ(units.bank.recordCount(), 0);
  ASSERT_TRUE(ReadRecords(units.bank, RecordFormat("A4"), {std::span<char>(text)}).ok());
  EXPECT_EQ(std::string(text, 4), " ONE");
  EXPECT_EQ(units.bank.recordCount(), 1);
  EXPECT_TRUE(CloseAllUnits(units).ok());
  EXPECT_FALSE(units.bank.isOpen());
}

TEST(CloseAllUnits, WritesOutTheBankFileAndEndsTheScreenLine) {
  TempDir dir;
  Console console;
  ASSERT_TRUE(
      OpenUnit(console.units, console.units.bank, dir.pathOf("PELNAM"), OpenStatus::Unknown).ok());
  ASSERT_TRUE(WriteRecords(console.units.bank, RecordFormat("A23"), {"X"}).ok());
  ASSERT_TRUE(WriteRecords(console.units.consoleOut, RecordFormat("' Saved.'")).ok());
  EXPECT_TRUE(CloseAllUnits(console.units).ok());
  EXPECT_EQ(dir.read("PELNAM"), blanks(22) + "X\r\n");
  EXPECT_EQ(console.shown(), "\nSaved.\n");
  EXPECT_FALSE(console.units.consoleIn.isOpen());
  EXPECT_FALSE(console.units.consoleOut.isOpen());
}

TEST(WriteFailure, ARefusedWriteNamesTheUnitAndItsStatementCount) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  Units units;
  // A device is no file OpenUnit takes: the unit is bound to it directly.
  auto bindDevFull = [&] {
    int fd = ::open("/dev/full", O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    units.bank.bindFile("/dev/full", fd, true);
  };
  bindDevFull();
  // Small records wait in the block and fail at the close.
  ASSERT_TRUE(WriteRecords(units.bank, RecordFormat("' A'")).ok());
  IoStatus closed = CloseUnit(units.bank);
  EXPECT_EQ(closed.kind, IoFailure::WriteFailure);
  EXPECT_EQ(closed.file, "/dev/full");
  EXPECT_EQ(closed.unit, 8);
  EXPECT_EQ(closed.record, 1);
  EXPECT_FALSE(units.bank.isOpen());

  // Enough records fill a block and fail in the statement that filled it.
  bindDevFull();
  std::vector<Item> values(40, Item(1.0));
  IoStatus s;
  long statements = 0;
  while (s.ok() && statements < 1000) {
    s = WriteRecords(units.bank, RecordFormat("40E10.5"), values);
    ++statements;
  }
  EXPECT_EQ(s.kind, IoFailure::WriteFailure);
  EXPECT_EQ(s.record, statements);
  EXPECT_LT(statements, 1000);
  CloseUnit(units.bank);
}

// ---------------------------------------------------------------------------
// ReadRecords

std::string text(const std::vector<char>& item) { return std::string(item.begin(), item.end()); }

// Reads every record of `bytes` through A`width` until the end of input.
std::vector<std::string> readAll(std::string_view bytes, int width) {
  BankFile bank(bytes);
  RecordFormat format("A" + std::to_string(width));
  std::vector<std::string> out;
  for (int guard = 0; guard < 100; ++guard) {
    std::vector<char> item(static_cast<size_t>(width), '#');
    IoStatus s = ReadRecords(bank.unit, format, {std::span<char>(item)});
    if (s.endOfInput()) {
      out.push_back("<EOF>");
      return out;
    }
    EXPECT_TRUE(s.ok()) << s.code();
    out.push_back(text(item));
  }
  ADD_FAILURE() << "no end of input";
  return out;
}

TEST(ReadRecords, TakesOneLineAStatementWhateverEndsIt) {
  struct Case {
    std::string bytes;
    std::vector<std::string> read;
  };
  const Case cases[] = {
      {"ab\r\ncd\r\n", {"ab ", "cd ", "<EOF>"}},
      {"ab\ncd\n", {"ab ", "cd ", "<EOF>"}},
      {"ab\rcd\r", {"ab ", "cd ", "<EOF>"}},
      {"ab\r\ncd\ref\ngh", {"ab ", "cd ", "ef ", "gh ", "<EOF>"}},
      {"abcdef\r\nxyz", {"abc", "xyz", "<EOF>"}},         // the rest of a line is dropped
      {"\r\n\r\nq\r\n", {"   ", "   ", "q  ", "<EOF>"}},  // an empty line is a record
      {"ab\x1a"
       "cd\r\nef\r\n",
       {"ab ", "<EOF>"}},  // Ctrl-Z in the middle of a line
      {"ab\r\n\x1a\r\nef\r\n", {"ab ", "<EOF>"}},
      {"", {"<EOF>"}},
  };
  for (const auto& c : cases) EXPECT_EQ(readAll(c.bytes, 3), c.read) << "'" << c.bytes << "'";
}

TEST(ReadRecords, CharacterFieldsTakeTheirColumnsUnchanged) {
  const std::string long100 = std::string(20, 'n') + "ABC" + std::string(77, 'z');
  BankFile bank("yes\r\n\r\n" + long100 + "\r\nNEXT\r\n" + "  lower Case\r\n" +
                std::string(78, 'k') + "LM\r\n");
  char answer = '#';
  std::vector<char> name(23, '#'), comment(80, '#');
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("A1"), {std::span<char>(&answer, 1)}).ok());
  EXPECT_EQ(answer, 'y');
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("A23"), {std::span<char>(name)}).ok());
  EXPECT_EQ(text(name), blanks(23));
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("A23"), {std::span<char>(name)}).ok());
  EXPECT_EQ(text(name), long100.substr(0, 23));
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("A1"), {std::span<char>(&answer, 1)}).ok());
  EXPECT_EQ(answer, 'N') << "the rest of the long line was dropped";
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("A23"), {std::span<char>(name)}).ok());
  EXPECT_EQ(text(name), "  lower Case" + blanks(11));
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("A75"), {std::span<char>(comment)}).ok());
  EXPECT_EQ(text(comment), std::string(75, 'k') + blanks(5));
}

TEST(ReadRecords, ANameRecordFillsNameAndComment) {
  const std::string record = "STEEL" + blanks(18) + "Carbon steel, hot rolled" + blanks(51);
  BankFile bank(record + "\r\n" + "SHORT\r\n");
  std::vector<char> name(23, '#'), comment(75, '#');
  const RecordFormat nameRecord("A23, A75");
  ASSERT_TRUE(
      ReadRecords(bank.unit, nameRecord, {std::span<char>(name), std::span<char>(comment)}).ok());
  EXPECT_EQ(text(name), record.substr(0, 23));
  EXPECT_EQ(text(comment), record.substr(23));
  ASSERT_TRUE(
      ReadRecords(bank.unit, nameRecord, {std::span<char>(name), std::span<char>(comment)}).ok());
  EXPECT_EQ(text(name), "SHORT" + blanks(18));
  EXPECT_EQ(text(comment), blanks(75));
}

TEST(ReadRecords, AShortValueLineReadsItsMissingFieldsAsZero) {
  BankFile bank(".12346E+05.50000E+00\r\n");
  std::vector<double> values(40, -9.0);
  std::vector<Destination> fields;
  for (double& v : values) fields.emplace_back(&v);
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("40E10.5"), fields).ok());
  EXPECT_EQ(values[0], 12346.0);
  EXPECT_EQ(values[1], 0.5);
  for (size_t i = 2; i < 40; ++i) EXPECT_EQ(values[i], 0.0) << i;
}

TEST(ReadRecords, AValueRecordReadsBackWhatWasWritten) {
  std::vector<Item> items;
  for (int i = 0; i < 40; ++i) items.emplace_back(i * 123.456);
  BankFile bank;
  ASSERT_TRUE(WriteRecords(bank.unit, RecordFormat("40E10.5"), items).ok());
  ASSERT_TRUE(CloseUnit(bank.unit).ok());
  BankFile again(bank.file.bytes());
  std::vector<double> values(40, -1);
  std::vector<Destination> fields;
  for (double& v : values) fields.emplace_back(&v);
  ASSERT_TRUE(ReadRecords(again.unit, RecordFormat("40E10.5"), fields).ok());
  for (int i = 0; i < 40; ++i) {
    char shortest[32];
    std::snprintf(shortest, sizeof shortest, "%.4e", i * 123.456);
    EXPECT_EQ(values[static_cast<size_t>(i)], std::strtod(shortest, nullptr)) << i;
  }
}

TEST(ReadRecords, AThreeColumnNumberIsReadFromTheFirstColumns) {
  struct Case {
    const char* line;
    std::int32_t value;
  };
  const Case cases[] = {
      {"", 0},     {"3", 3},      {"03", 3},  {"003", 3}, {" 3", 3},     {"3  ", 3},
      {"1 2", 12}, {"1234", 123}, {"-1", -1}, {"1,5", 1}, {"  7xyz", 7}, {"12", 12},
  };
  for (const auto& c : cases) {
    BankFile bank(std::string(c.line) + "\r\n" + "9\r\n");
    std::int32_t value = -77;
    ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("I3"), {&value}).ok()) << c.line;
    EXPECT_EQ(value, c.value) << "'" << c.line << "'";
    ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("I3"), {&value}).ok());
    EXPECT_EQ(value, 9) << "after '" << c.line << "' the next line";
  }
}

TEST(ReadRecords, ACommaLeavesTheColumnsAfterItToTheNextField) {
  BankFile bank("1,5\r\n12,3456\r\n12,3456,\r\n");
  std::int32_t a = -1, b = -1;
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("I3, I3"), {&a, &b}).ok());
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 5);
  double x = -1;
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("I3, E10.5"), {&a, &x}).ok());
  EXPECT_EQ(a, 12);
  EXPECT_EQ(x, 0.03456);  // "3456" without a point: five fraction digits
  // An exponent field takes its ten columns whole: a comma in them is no
  // number, and the failure names the column where the field ends.
  IoStatus s = ReadRecords(bank.unit, RecordFormat("I3, E10.5"), {&a, &x});
  EXPECT_EQ(s.kind, IoFailure::InvalidCharacter);
  EXPECT_EQ(s.position, 13);
}

TEST(ReadRecords, AnInvalidCharacterNamesTheColumnWhereItsFieldEnds) {
  std::string good;
  for (int i = 0; i < 40; ++i) good += ".10000E+01";
  std::string bad = good;
  bad.replace(20, 10, "**********");  // the third field
  BankFile bank(good + "\r\n" + bad + "\r\n" + good + "\r\n");
  std::vector<double> values(40, -9.0);
  std::vector<Destination> fields;
  for (double& v : values) fields.emplace_back(&v);
  const RecordFormat valueRecord("40E10.5");
  ASSERT_TRUE(ReadRecords(bank.unit, valueRecord, fields).ok());
  std::fill(values.begin(), values.end(), -9.0);
  IoStatus s = ReadRecords(bank.unit, valueRecord, fields);
  EXPECT_EQ(s.kind, IoFailure::InvalidCharacter);
  EXPECT_EQ(s.file, "PELDAT");
  EXPECT_EQ(s.unit, 8);
  EXPECT_EQ(s.record, 2);
  EXPECT_EQ(s.position, 30);
  // The fields before it are stored, the failing one and those after are not.
  EXPECT_EQ(values[0], 1.0);
  EXPECT_EQ(values[1], 1.0);
  for (size_t i = 2; i < 40; ++i) EXPECT_EQ(values[i], -9.0) << i;
  // The rest of the failing line was dropped: the next read is the third line.
  ASSERT_TRUE(ReadRecords(bank.unit, valueRecord, fields).ok());
  EXPECT_EQ(values[39], 1.0);
  EXPECT_TRUE(ReadRecords(bank.unit, valueRecord, fields).endOfInput());

  BankFile last(good.substr(0, 390) + "1.5.5     \r\n");
  s = ReadRecords(last.unit, valueRecord, fields);
  EXPECT_EQ(s.kind, IoFailure::InvalidCharacter);
  EXPECT_EQ(s.position, 400);
  EXPECT_EQ(s.record, 1);
}

TEST(ReadRecords, AnInvalidThreeColumnNumberFails) {
  for (const char* line : {"abc", "1.5", "5-", "-", " + ", "--1", "1\t2", "***"}) {
    BankFile bank(std::string(line) + "\r\n42\r\n");
    std::int32_t value = -77;
    IoStatus s = ReadRecords(bank.unit, RecordFormat("I3"), {&value});
    EXPECT_EQ(s.kind, IoFailure::InvalidCharacter) << "'" << line << "'";
    EXPECT_EQ(s.position, 3) << "'" << line << "'";
    EXPECT_EQ(s.record, 1);
    EXPECT_EQ(value, -77);
    ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("I3"), {&value}).ok());
    EXPECT_EQ(value, 42);
  }
}

TEST(ReadRecords, ANumberBeyondTheDoublesIsAnArithmeticFailure) {
  BankFile bank(".17977+309.22250-307\r\n");
  double a = -1, b = -1;
  IoStatus s = ReadRecords(bank.unit, RecordFormat("E10.5"), {&a});
  EXPECT_EQ(s.kind, IoFailure::ArithmeticOverflow);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(UnitLineOf(s.kind), UnitLine::None);
  BankFile small("1.0       .22250-307\r\n");
  s = ReadRecords(small.unit, RecordFormat("2E10.5"), {&a, &b});
  EXPECT_EQ(s.kind, IoFailure::ArithmeticUnderflow);
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, -1);
}

TEST(ReadRecords, TheLastLineWithoutALineEndIsARecordForEveryLayout) {
  {
    BankFile bank("STEEL\r\nGLASS");
    std::vector<char> name(23, '#');
    ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("A23"), {std::span<char>(name)}).ok());
    IoStatus s = ReadRecords(bank.unit, RecordFormat("A23"), {std::span<char>(name)});
    EXPECT_TRUE(s.ok()) << s.code();
    EXPECT_EQ(text(name), "GLASS" + blanks(18));
    s = ReadRecords(bank.unit, RecordFormat("A23"), {std::span<char>(name)});
    EXPECT_TRUE(s.endOfInput());
    EXPECT_EQ(s.record, 3);
  }
  {
    BankFile bank(".25000E+01.50000E+00");
    double a = -1, b = -1;
    ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("2E10.5"), {&a, &b}).ok());
    EXPECT_EQ(a, 2.5);
    EXPECT_EQ(b, 0.5);
    EXPECT_TRUE(ReadRecords(bank.unit, RecordFormat("2E10.5"), {&a, &b}).endOfInput());
  }
}

TEST(ReadRecords, TheEndOfInputLastsAndCountsEveryStatement) {
  BankFile bank("one\r\ntwo\r\n");
  char answer;
  const RecordFormat a1("A1");
  ASSERT_TRUE(ReadRecords(bank.unit, a1, {std::span<char>(&answer, 1)}).ok());
  ASSERT_TRUE(ReadRecords(bank.unit, a1, {std::span<char>(&answer, 1)}).ok());
  EXPECT_EQ(answer, 't');
  IoStatus s = ReadRecords(bank.unit, a1, {std::span<char>(&answer, 1)});
  EXPECT_EQ(s.kind, IoFailure::EndOfInput);
  EXPECT_LT(s.code(), 0);
  EXPECT_EQ(s.record, 3);
  EXPECT_EQ(s.position, 0);
  EXPECT_EQ(s.file, "PELDAT");
  EXPECT_EQ(s.unit, 8);
  // More data arriving later are never read.
  bank.file.append("three\r\n");
  for (long n = 4; n <= 6; ++n) {
    answer = '#';
    s = ReadRecords(bank.unit, a1, {std::span<char>(&answer, 1)});
    EXPECT_TRUE(s.endOfInput());
    EXPECT_EQ(s.record, n);
    EXPECT_EQ(answer, '#');
  }
}

TEST(ReadRecords, ARecordEndInTheLayoutGoesOnWithTheNextLine) {
  BankFile bank("abcdef\r\nghi\r\njkl\r\n");
  char first[3], second[3];
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("A3, /, A3"),
                          {std::span<char>(first), std::span<char>(second)})
                  .ok());
  EXPECT_EQ(std::string(first, 3), "abc");
  EXPECT_EQ(std::string(second, 3), "ghi");
  std::fill(std::begin(second), std::end(second), '#');
  IoStatus s = ReadRecords(bank.unit, RecordFormat("A3, /, A3"),
                           {std::span<char>(first), std::span<char>(second)});
  EXPECT_TRUE(s.endOfInput());
  EXPECT_EQ(std::string(first, 3), "jkl");
  EXPECT_EQ(std::string(second, 3), "###");
  EXPECT_TRUE(bank.unit.endOfInputSeen());
}

TEST(ReadRecords, FewerItemsThanFieldsStopAtTheFirstFieldLeft) {
  BankFile bank("abcdef\r\nxyz\r\n");
  char first[3];
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("A3, A3"), {std::span<char>(first)}).ok());
  EXPECT_EQ(std::string(first, 3), "abc");
  ASSERT_TRUE(ReadRecords(bank.unit, RecordFormat("A3, A3"), {std::span<char>(first)}).ok());
  EXPECT_EQ(std::string(first, 3), "xyz");
}

TEST(ReadRecords, ARefusedReadIsAReadFailureOfTheUnit) {
  Unit unit(Unit::BankUnitNumber);
  unit.bindFile("PELNAM", ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC), false);
  char c;
  IoStatus s = ReadRecords(unit, RecordFormat("A1"), {std::span<char>(&c, 1)});
  EXPECT_EQ(s.kind, IoFailure::ReadFailure);
  EXPECT_EQ(s.file, "PELNAM");
  EXPECT_EQ(s.record, 1);
  CloseUnit(unit);
}

// A read refused in the middle of a line (the bytes before it arrived, the
// next read finds none: a pipe that would block) is told where the fields
// meet it: the fields before it are stored, a field that fails on the
// columns that came is told as that field's failure, and a statement whose
// fields all came fails when it drops the rest of the line.
TEST(ReadRecords, AReadRefusedInTheLineIsToldWhereTheFieldsMeetIt) {
  struct Case {
    const char* layout;
    std::string arrived;  // the line's bytes before the refused read
    IoFailure kind;
    int field;           // the failing field's destination, 0 for none
    std::string stored;  // the three destinations after the statement
  };
  const Case cases[] = {
      {"A3, I3, A3", "abc12x", IoFailure::InvalidCharacter, 2, "abc -7 ###"},
      {"A3, I3, A3", "abc123", IoFailure::ReadFailure, 0, "abc 123 ###"},
      {"A3, I3, A3", "abc123xy", IoFailure::ReadFailure, 0, "abc 123 ###"},
      {"A3, I3, A3", "abc123xyz", IoFailure::ReadFailure, 0, "abc 123 xyz"},
      {"A3, I3, A3, ' text'", "abc123xyz", IoFailure::ReadFailure, 0, "abc 123 xyz"},
      {"A3, I3, 4X, A3", "abc 45", IoFailure::ReadFailure, 0, "abc 45 ###"},
      {"A3, I3, A3", "ab", IoFailure::ReadFailure, 0, "### -7 ###"},
  };
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ASSERT_EQ(::write(fds[1], c.arrived.data(), c.arrived.size()),
              static_cast<ssize_t>(c.arrived.size()));
    ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    Unit unit(Unit::BankUnitNumber);
    unit.bindFile("PELDAT", fds[0], false);
    char first[3] = {'#', '#', '#'};
    std::int32_t number = -7;
    char last[3] = {'#', '#', '#'};
    IoStatus s = ReadRecords(unit, RecordFormat(c.layout),
                             {std::span<char>(first), &number, std::span<char>(last)});
    EXPECT_EQ(s.kind, c.kind) << c.layout << " on \"" << c.arrived << '"';
    EXPECT_EQ(s.field, c.field) << c.layout << " on \"" << c.arrived << '"';
    EXPECT_EQ(std::string(first, 3) + " " + std::to_string(number) + " " + std::string(last, 3),
              c.stored)
        << c.layout << " on \"" << c.arrived << '"';
    CloseUnit(unit);
    ::close(fds[1]);
  }
}

// ---------------------------------------------------------------------------
// Reading typed lines from the console

TEST(ConsoleInput, ReadsTypedLinesAndReportsTheEndOfInputAsTheConsole) {
  Console console("C\r\nyes\nABC\rlast");
  char answer = '#';
  const RecordFormat a1("A1");
  std::string read;
  IoStatus s;
  while ((s = ReadRecords(console.units.consoleIn, a1, {std::span<char>(&answer, 1)})).ok())
    read.push_back(answer);
  EXPECT_EQ(read, "CyAl");
  EXPECT_TRUE(s.endOfInput());
  EXPECT_EQ(s.file, "CON");
  EXPECT_EQ(s.unit, 5);
  EXPECT_EQ(s.record, 5);
  EXPECT_EQ(s.position, 0);
  EXPECT_TRUE(console.units.consoleIn.endOfInputSeen());
  s = ReadRecords(console.units.consoleIn, a1, {std::span<char>(&answer, 1)});
  EXPECT_TRUE(s.endOfInput());
  EXPECT_EQ(s.record, 6);
}

TEST(ConsoleInput, ACtrlZOnATypedLineEndsTheInputForGood) {
  Console console("ab\x1a\r\nmore\r\n");
  char two[2];
  const RecordFormat a2("A2");
  ASSERT_TRUE(ReadRecords(console.units.consoleIn, a2, {std::span<char>(two)}).ok());
  EXPECT_EQ(std::string(two, 2), "ab");
  console.keyboard.append("even more\r\n");
  EXPECT_TRUE(ReadRecords(console.units.consoleIn, a2, {std::span<char>(two)}).endOfInput());
  EXPECT_TRUE(ReadRecords(console.units.consoleIn, a2, {std::span<char>(two)}).endOfInput());
}

TEST(ConsoleInput, TheScreenShowsEveryPromptBeforeItsAnswerIsRead) {
  Console console("  5\r\nY\r\n");
  std::int32_t number = 0;
  char answer = '#';
  ASSERT_TRUE(
      WriteRecords(console.units.consoleOut, RecordFormat("/' Enter the number of the material: '"))
          .ok());
  ASSERT_TRUE(ReadRecords(console.units.consoleIn, RecordFormat("I3"), {&number}).ok());
  EXPECT_EQ(console.shown(), "\n\nEnter the number of the material: ");
  ASSERT_TRUE(WriteRecords(console.units.consoleOut, RecordFormat("' Sure (Y/N)? '")).ok());
  ASSERT_TRUE(
      ReadRecords(console.units.consoleIn, RecordFormat("A1"), {std::span<char>(&answer, 1)}).ok());
  EXPECT_EQ(number, 5);
  EXPECT_EQ(answer, 'Y');
  ASSERT_TRUE(CloseAllUnits(console.units).ok());
  EXPECT_EQ(console.shown(), "\n\nEnter the number of the material: \nSure (Y/N)? \n");
}

// ---------------------------------------------------------------------------
// Bounded memory

long peakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(ReadRecords, AHundredMegabyteLineWithoutALineEndIsReadInBoundedMemory) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  std::thread writer([fd = pipeFds[1]] {
    std::string chunk(1 << 20, 'x');
    chunk[0] = 'k';  // only the first chunk starts with it
    for (int i = 0; i < 100; ++i) {
      const char* data = chunk.data();
      size_t left = chunk.size();
      while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n <= 0) break;
        data += n;
        left -= static_cast<size_t>(n);
      }
      chunk[0] = 'x';
    }
    ::close(fd);
  });
  long before = peakKilobytes();
  Unit unit(Unit::BankUnitNumber);
  unit.bindFile("PELNAM", pipeFds[0], false);
  char answer = '#';
  IoStatus s = ReadRecords(unit, RecordFormat("A1"), {std::span<char>(&answer, 1)});
  EXPECT_TRUE(s.ok()) << s.code();
  EXPECT_EQ(answer, 'k');
  EXPECT_TRUE(ReadRecords(unit, RecordFormat("A1"), {std::span<char>(&answer, 1)}).endOfInput());
  writer.join();
  CloseUnit(unit);
  EXPECT_LT(peakKilobytes() - before, 50 * 1024) << "the line was held in memory";
}

}  // namespace
}  // namespace peltori
