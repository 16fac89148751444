// Exit through the real program: the bytes of both bank files afterwards,
// the files' modes and links, and nothing left beside them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/screens_and_files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing::screens {
namespace {

const char* const ListAndExit = "\n\nE\n";

TEST(Exit, WritesBackWhatWasLoadedByteForByte) {
  // Every value differs and items 21 to 40 are not zero: none is lost.
  std::vector<std::string> names = MaterialNames(7);
  TempDir dir;
  dir.write("PELNAM", NameFile(names));
  dir.write("PELDAT", ValueFile(7));
  RunResult run = RunPeltori(dir.path(), ListAndExit);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("PELNAM"), NameFile(names));
  EXPECT_EQ(dir.read("PELNAM").size(), 7u * 100 + 25);
  EXPECT_EQ(dir.read("PELDAT"), ValueFile(7));
  EXPECT_EQ(dir.read("PELDAT").size(), 7u * 402);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));  // no temporary left
}

// Files from other editors: read with any line end, written with CR LF.
struct LineEndCase {
  const char* what;
  const char* lineEnd;
  bool finalLineEnd;  // whether the last line of each file has one
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.what; }

class ExitRewrites : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(ExitRewrites, WithCrLf) {
  const LineEndCase& c = GetParam();
  std::vector<std::string> names = {"ALPHA", "BETA", "GAMMA"};
  std::string nameFile = WithLineEnds(NameFile(names, /*terminator=*/c.finalLineEnd), c.lineEnd);
  std::string valueFile = WithLineEnds(ValueFile(3), c.lineEnd);
  if (!c.finalLineEnd) {
    nameFile.resize(nameFile.size() - std::string(c.lineEnd).size());  // GAMMA's line end
    valueFile.resize(valueFile.size() - std::string(c.lineEnd).size());
  }
  TempDir dir;
  dir.write("PELNAM", nameFile);
  dir.write("PELDAT", valueFile);
  RunResult run = RunPeltori(dir.path(), ListAndExit);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, StartToExit(names));
  EXPECT_EQ(dir.read("PELNAM"), NameFile(names));
  EXPECT_EQ(dir.read("PELDAT"), ValueFile(3));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, ExitRewrites,
                         ::testing::Values(LineEndCase{"lf", "\n", true},
                                           LineEndCase{"cr", "\r", true},
                                           LineEndCase{"crlf_without_last", "\r\n", false},
                                           LineEndCase{"lf_without_last", "\n", false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Exit, FillsShortRecordsAndWritesValuesInTheirOwnForm) {
  TempDir dir;
  dir.write("PELNAM", Fixture("bank/PELNAM.short_and_long_lines_without_terminator"));
  dir.write("PELDAT", Fixture("bank/PELDAT.values_in_other_forms"));
  RunResult run = RunPeltori(dir.path(), ListAndExit);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, StartToExit({"SHORT", "LONGLINE"}));
  // The name alone gets a blank comment; columns past 98 are gone; a file
  // without terminator gets one.
  EXPECT_EQ(dir.read("PELNAM"),
            NameRecord("SHORT") + NameRecord("LONGLINE", std::string(75, 'C')) + Terminator);
  // Blank and missing fields are zeros; every value in exponent form.
  std::string zeros;
  for (int j = 1; j <= 40; ++j) zeros += ".00000E+00";
  std::string first =
      ".15000E+01.00000E+00.12346E+05.25000E-02.12346E+02.10000+151" + zeros.substr(60);
  EXPECT_EQ(dir.read("PELDAT"), first + "\r\n" + zeros + "\r\n");
}

TEST(Exit, WritesOnlyWhatWasLoaded) {
  // Sixty materials: the first fifty are written, the others are gone.
  TempDir dir;
  dir.write("PELNAM", NameFile(MaterialNames(60)));
  dir.write("PELDAT", ValueFile(60));
  RunResult run = RunPeltori(dir.path(), ListAndExit);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(dir.read("PELNAM"), NameFile(MaterialNames(50)));
  EXPECT_EQ(dir.read("PELDAT"), ValueFile(50));
}

TEST(Exit, AfterABlankNameWritesTheMaterialsBeforeIt) {
  TempDir dir;
  dir.write("PELNAM", Fixture("bank/PELNAM.materials_after_a_blank_name"));
  dir.write("PELDAT", ValueFile(4));
  RunResult run = RunPeltori(dir.path(), ListAndExit);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(dir.read("PELNAM"),
            NameRecord("ALPHA", "first") + NameRecord("BETA", "second") + Terminator);
  EXPECT_EQ(dir.read("PELDAT"), ValueFile(2));  // the value records after them are cut off
}

struct EmptyExitCase {
  const char* what;
  bool nameFile;                         // whether PELNAM exists at start
  std::optional<std::string> valueFile;  // PELDAT at start, if any
};

void PrintTo(const EmptyExitCase& c, std::ostream* os) { *os << c.what; }

class ExitWithEmptyBank : public ::testing::TestWithParam<EmptyExitCase> {};

TEST_P(ExitWithEmptyBank, WritesTheTerminatorAloneAndLeavesTheValueFile) {
  const EmptyExitCase& c = GetParam();
  TempDir dir;
  if (c.nameFile) dir.write("PELNAM", "");
  if (c.valueFile) dir.write("PELDAT", *c.valueFile);
  RunResult run = RunPeltori(dir.path(), "\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, StartToExit({}));
  EXPECT_EQ(dir.read("PELNAM"), Terminator);
  EXPECT_EQ(dir.read("PELDAT"), c.valueFile.value_or(""));  // created empty when missing
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

INSTANTIATE_TEST_SUITE_P(Files, ExitWithEmptyBank,
                         ::testing::Values(EmptyExitCase{"no_files", false, std::nullopt},
                                           EmptyExitCase{"empty_name_file", true, std::nullopt},
                                           EmptyExitCase{"old_value_file_kept", true, ValueFile(3)},
                                           EmptyExitCase{"odd_value_file_kept", false,
                                                         std::string("not values\n")}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Exit, AnEmptyBankAfterBlankFirstRecordStillRewritesTheNameFile) {
  TempDir dir;
  dir.write("PELNAM", "\r\n" + NameFile({"ALPHA"}));
  dir.write("PELDAT", ValueFile(1));
  RunResult run = RunPeltori(dir.path(), "\nE\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(dir.read("PELNAM"), Terminator);
  EXPECT_EQ(dir.read("PELDAT"), ValueFile(1));
}

TEST(Exit, KeepsTheModeOfEachFile) {
  TempDir dir;
  dir.write("PELNAM", NameFile({"ALPHA"}));
  dir.write("PELDAT", ValueFile(1));
  ASSERT_EQ(::chmod(dir.pathOf("PELNAM").c_str(), 0640), 0);
  ASSERT_EQ(::chmod(dir.pathOf("PELDAT").c_str(), 0604), 0);
  RunResult run = RunPeltori(dir.path(), ListAndExit);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ModeOf(dir.pathOf("PELNAM")) & 07777, 0640u);
  EXPECT_EQ(ModeOf(dir.pathOf("PELDAT")) & 07777, 0604u);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM"}));
}

TEST(Exit, ReplacesTheFilesThatLinksPointTo) {
  namespace fs = std::filesystem;
  TempDir dir;
  fs::create_directory(dir.pathOf("store"));
  dir.write("store/names", WithLineEnds(NameFile({"ALPHA", "BETA"}), "\n"));
  dir.write("store/values", WithLineEnds(ValueFile(2), "\n"));
  fs::create_symlink("store/names", dir.pathOf("PELNAM"));
  fs::create_symlink("store/values", dir.pathOf("PELDAT"));

  RunResult run = RunPeltori(dir.path(), ListAndExit);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, StartToExit({"ALPHA", "BETA"}));
  ASSERT_TRUE(fs::is_symlink(dir.pathOf("PELNAM")));
  ASSERT_TRUE(fs::is_symlink(dir.pathOf("PELDAT")));
  EXPECT_EQ(fs::read_symlink(dir.pathOf("PELNAM")), "store/names");
  EXPECT_EQ(fs::read_symlink(dir.pathOf("PELDAT")), "store/values");
  EXPECT_EQ(dir.read("store/names"), NameFile({"ALPHA", "BETA"}));
  EXPECT_EQ(dir.read("store/values"), ValueFile(2));
  // No temporary left, beside the links or beside their targets.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"PELDAT", "PELNAM", "store"}));
  std::vector<std::string> stored;
  for (const auto& entry : fs::directory_iterator(dir.pathOf("store")))
    stored.push_back(entry.path().filename().string());
  std::sort(stored.begin(), stored.end());
  // The lock is taken beside the real name file, where every way to it finds it.
  EXPECT_EQ(stored, (std::vector<std::string>{"names", "names.lock", "values"}));
}

}  // namespace
}  // namespace peltori::testing::screens
