// Input that no user means to type and files that no save wrote: console
// lines far longer than any field, bank files the program may not open,
// values at the very edge of what a double holds, and bytes that are no
// letters. The program keeps its memory bounded, reports what it cannot
// use, and keeps every byte that it can.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/fault_injector.h"
#include "support/run_program.h"
#include "support/sanitizer_build.h"
#include "support/temp_dir.h"
#include "support/typed.h"

namespace peltori::testing::hostile {
namespace {

using namespace screens;

// In a sanitizer build (support/sanitizer_build.h) the long lines are
// shorter and the resident size is told, not bounded.

constexpr size_t MiB = size_t{1} << 20;
constexpr size_t GiB = size_t{1} << 30;
// Whatever the length of the line, the program holds one block of its input
// and the columns that its fields take: a few MiB in all.
constexpr long ResidentBoundKiB = 64 * 1024;

// ---- Long lines -------------------------------------------------------------

// One console line of `fill` bytes with no line end, at one kind of prompt;
// the input ends with it. The program must treat it exactly as it treats
// the same line cut to a length that every field can see whole: the same
// screen, the same report, the same files.
struct LongLineCase {
  const char* prompt;
  std::string before;  // the lines that lead to the prompt
  char fill;
  std::vector<size_t> lengths;
  int exitStatus;  // what the short line gives
};

// A line as long as every field and the free-form reader's longest number.
constexpr size_t ShortLine = 200;

const std::string ToTheMenu = Typed({"", ""});
const std::string ToTheValues = ToTheMenu + Typed({"A", "NEW", "Y", "NEW COMMENT", "Y"});

std::string ToTheCorrections() {
  std::string input = ToTheValues;
  for (int item = 1; item <= 20; ++item) input += std::to_string(item) + "\n";
  return input + Typed({"", "Y"});  // the sheet's pause; Y to " Any corrections?"
}

// The full GiB goes to one whole-line read (the name) and to the free-form
// reader walking through blanks (a value), with 1 MiB and 64 MiB beside it
// to compare; the other prompts get 64 MiB, already far beyond any buffer
// the program has, so that the whole table pipes about 2.6 GiB. Each fill
// is the hardest for its reader: blanks make the free-form reader look at
// every byte for a number that never comes, digits make it fail at the
// 31st and drop the rest, and a line of E at the menu is an Exit.
const std::vector<LongLineCase>& LongLineCases() {
  static const std::vector<LongLineCase> cases = {
      {"pause", "", 'x', {64 * MiB}, 4},
      {"menu", ToTheMenu, 'E', {64 * MiB}, 0},  // E...: Exit, as for E
      {"yes_no_question", ToTheMenu + Typed({"D", "1"}), 'Y', {64 * MiB}, 4},
      {"name", ToTheMenu + Typed({"A"}), 'A', {MiB, 64 * MiB, GiB}, 4},
      {"comment", ToTheMenu + Typed({"A", "NEW", "Y"}), 'C', {64 * MiB}, 4},
      {"material_number", ToTheMenu + Typed({"C"}), '7', {64 * MiB}, 4},
      {"view_number", ToTheMenu + Typed({"V"}), '1', {64 * MiB}, 4},
      {"value", ToTheValues, ' ', {MiB, 64 * MiB, GiB}, 4},
      {"correction_pair", ToTheCorrections(), ' ', {64 * MiB}, 4},
  };
  return cases;
}

TEST(LongLines, AtEveryPromptMemoryStaysBoundedAndTheLineIsReadAsItsFirstColumns) {
  for (const LongLineCase& c : LongLineCases()) {
    SCOPED_TRACE(c.prompt);
    TempDir reference;
    reference.write("PELNAM", WithLineEnds(NameFile({"ALPHA", "BETA"}), "\n"));
    reference.write("PELDAT", ValueFile(2));
    RunResult expected = RunPeltori(reference.path(), c.before + std::string(ShortLine, c.fill));
    ASSERT_EQ(expected.exitStatus, c.exitStatus) << expected.err;

    size_t last = 0;
    for (size_t length : c.lengths) {
      if (SanitizerBuild) length = std::min(length, 16 * MiB);
      if (length == last) continue;
      last = length;
      SCOPED_TRACE(std::to_string(length) + " bytes");
      TempDir dir;
      dir.write("PELNAM", WithLineEnds(NameFile({"ALPHA", "BETA"}), "\n"));
      dir.write("PELDAT", ValueFile(2));
      StreamedRunResult run = RunPeltoriStreaming(dir.path(), c.before, c.fill, length, "");
      EXPECT_EQ(run.exitStatus, expected.exitStatus);
      EXPECT_EQ(run.err, expected.err);
      EXPECT_EQ(run.out, expected.out);
      EXPECT_EQ(Snapshot(dir), Snapshot(reference));
      std::printf(
          "[ figures  ] %-16s line of %4zu MiB: peak resident %5.1f MiB (from the test: %.1f)\n",
          c.prompt, length / MiB, static_cast<double>(run.peakResidentKiB) / 1024,
          static_cast<double>(run.inheritedKiB) / 1024);
      if (!SanitizerBuild) {
        EXPECT_LT(run.peakResidentKiB, ResidentBoundKiB);
      }
    }
  }
}

// ---- Bank files the program may not open ----------------------------------

// A bank file that the system refuses to open (the fault injector makes
// the open fail as a file of another user's with no read permission does):
// the load stops with the report on that file before the first list, and
// nothing is written.
TEST(UnopenableBankFile, StopsTheLoadWithTheReportOnItAndChangesNothing) {
  struct Case {
    const char* file;
    int open;  // which open of a bank file it is: PELNAM's comes first
  };
  for (const Case& c : {Case{"PELNAM", 1}, Case{"PELDAT", 2}}) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    dir.write("PELNAM", NameFile({"ALPHA", "BETA"}));
    dir.write("PELDAT", ValueFile(2));
    ASSERT_EQ(::chmod(dir.pathOf(c.file).c_str(), 0444), 0);
    const auto before = Snapshot(dir);
    std::vector<std::string> environment = WithFaultInjector(
        {"FAULT_CALL=open", "FAULT_AT=" + std::to_string(c.open), "FAULT_ERRNO=EACCES"});
    RunResult run = RunPeltori(dir.path(), "\n\nE\n", environment);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(run.err, ReportOn(IoFailure::CannotCreate, c.file, 8));
    EXPECT_EQ(run.out, Opening + "\n");
    EXPECT_EQ(Snapshot(dir), before);
    EXPECT_EQ(ModeOf(dir.pathOf(c.file)) & 07777, 0444u);
  }
}

// With an empty bank the value file is not read at start, but a directory
// named PELDAT is still found there: the run ends before the dialogue could
// build a bank whose save would fail at the last rename.
TEST(DirectoryNamedPeldat, BehindAnEmptyBankEndsTheLoad) {
  TempDir dir;
  dir.write("PELNAM", Terminator);
  ASSERT_EQ(::mkdir(dir.pathOf("PELDAT").c_str(), 0755), 0);
  const auto before = Snapshot(dir);
  std::string input = Typed({"", "A", "NEW", "Y", "NEW COMMENT", "Y"});
  RunResult run = RunPeltori(dir.path(), input);
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.err, ReportOn(IoFailure::NotRegularFile, "PELDAT", 8));
  EXPECT_EQ(Snapshot(dir), before);
}

// ---- The range of a double --------------------------------------------------

// The largest value a field of five digits can hold below the largest
// double, the smallest above the smallest normal one, and the same two
// negative (four digits): each loads, shows, and is saved as it was read.
// (One digit more, .17977+309, is beyond the largest double: that load ends
// with the arithmetic report, as the failure tests show.)
TEST(RangeOfADouble, ValuesAtItsLimitsLoadShowAndSaveUnchanged) {
  TempDir dir;
  dir.write("PELNAM", NameFile({"EXTREMES"}));
  dir.write("PELDAT", Fixture("hostile/PELDAT.range_limits"));
  // Both pauses, View 1 with its two pauses, the list's pause, Exit.
  RunResult run = RunPeltori(dir.path(), Typed({"", "", "V", "1", "", "", "", "E"}));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* line : {"  1  ZJOZZ      .17976+309   THERMAL CONDUCTIVITY",
                           "  2  ZCOZZ      .22251-307   SPECIFIC HEAT",
                           "  3  VMOZZ      **********   DENSITY",  // a negative value
                           "  4  EB         **********   EMISSIVITY"})
    EXPECT_NE(run.out.find(Shown(line)), std::string::npos) << line;
  EXPECT_EQ(dir.read("PELDAT"), Fixture("hostile/PELDAT.range_limits"));
  EXPECT_EQ(dir.read("PELNAM"), NameFile({"EXTREMES"}));
}

// ---- Bytes that are no letters ----------------------------------------------

// NUL and byte 255 in names and comments, from a file and typed at Add:
// kept as they are, saved, and read back unchanged; on the screen a NUL, a
// control byte, shows as '?', and byte 255 as it is.
TEST(NulAndByte255, InNamesAndCommentsAreKeptSavedAndReadBack) {
  const std::string name("\0N\xffM\0E", 6);
  const std::string comment("\xff C\0O\xffM\0", 8);
  const std::string nameShown("?N\xffM?E", 6);
  const std::string commentShown("\xff C?O\xffM?", 8);
  const std::string loaded = Fixture("hostile/PELNAM.nul_and_byte_255");
  const std::string saved =
      loaded.substr(0, loaded.size() - Terminator.size()) + NameRecord(name, comment) + Terminator;

  TempDir dir;
  dir.write("PELNAM", loaded);
  dir.write("PELDAT", ValueFile(2));
  std::string input = Typed({"", "", "A", name, "Y", comment, "Y"});
  for (int item = 1; item <= 20; ++item) input += "1\n";
  RunResult added = RunPeltori(dir.path(), input + Typed({"", "N", "", "E"}));
  ASSERT_EQ(added.exitStatus, 0) << added.err;
  // The confirmation of the name, then the comment's echo.
  EXPECT_NE(added.out.find(Shown("     " + Entry(3, nameShown))), std::string::npos);
  EXPECT_NE(added.out.find(Shown(" " + Padded(commentShown, 75))), std::string::npos);
  EXPECT_EQ(dir.read("PELNAM"), saved);

  // The next run lists and shows them as the typing was shown, and its
  // Exit writes the same bytes again.
  RunResult viewed = RunPeltori(dir.path(), Typed({"", "", "V", "3", "", "", "", "E"}));
  ASSERT_EQ(viewed.exitStatus, 0) << viewed.err;
  const std::string fromFile[] = {std::string("\xff") + "FF FIRST", "?NUL FIRST"};
  const std::string list = ListEntries({fromFile[0], fromFile[1], nameShown});
  EXPECT_NE(viewed.out.find(list), std::string::npos);
  EXPECT_NE(viewed.out.find(Shown(" Current material comment is") + Shown("") +
                            Shown(" " + Padded(commentShown, 75)) + Shown("") +
                            Shown(" Current data for " + Padded(nameShown, 23) + " is")),
            std::string::npos);
  EXPECT_EQ(dir.read("PELNAM"), saved);
}

}  // namespace
}  // namespace peltori::testing::hostile
