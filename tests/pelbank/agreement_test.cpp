// pelbank check against peltori itself, on every bank the project's tests
// use: each PELNAM fixture with each PELDAT fixture, with a PELDAT long
// enough for any PELNAM, and with none; each PELDAT fixture with no PELNAM.
//
// peltori is given one empty line (the pause before the load) and then the
// end of input. When the load succeeds it goes on to the list and stops at
// the next read of the console (File=CON); when the load fails, its report
// names PELNAM or PELDAT, or no file at all for an arithmetic failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>

#include "bank/bank_files.h"
#include "pelbank/bank_access.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "texts/load_notices.h"

namespace peltori::testing {
namespace {

namespace fs = std::filesystem;

struct FixtureFile {
  std::string path;  // under tests/fixtures, for the trace
  std::string bytes;
};

// Every fixture file whose name begins with `prefix` ("PELNAM", "PELDAT").
std::vector<FixtureFile> fixturesNamed(const std::string& prefix) {
  std::vector<FixtureFile> found;
  for (const auto& entry : fs::recursive_directory_iterator(PELTORI_FIXTURES)) {
    if (!entry.is_regular_file()) continue;
    if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
    found.push_back(
        {fs::relative(entry.path(), PELTORI_FIXTURES).string(), FileBytes(entry.path().string())});
  }
  std::sort(found.begin(), found.end(),
            [](const FixtureFile& a, const FixtureFile& b) { return a.path < b.path; });
  return found;
}

// A PELDAT with a clean record for every material any PELNAM can load.
std::string longValueFile() {
  std::string record;
  for (int item = 0; item < 40; ++item) record += ".10000E+01";
  record += "\r\n";
  std::string file;
  for (int i = 0; i < 50; ++i) file += record;
  return file;
}

// The text of a one-literal screen record, as the screen shows it.
std::string shown(const RecordFormat& format) { return format.elements().front().text.substr(1); }

void expectAgreement(const std::optional<std::string>& names,
                     const std::optional<std::string>& values) {
  TempDir forPeltori, forCheck;
  for (TempDir* dir : {&forPeltori, &forCheck}) {
    if (names) dir->write("PELNAM", *names);
    if (values) dir->write("PELDAT", *values);
  }
  RunResult peltori = RunPeltori(forPeltori.path(), "\n");
  RunResult check = RunPelbank({"check"}, forCheck.path());
  ASSERT_EQ(peltori.exitStatus, 4) << peltori.err;
  bool loadFailed = peltori.err.find("File=CON") == std::string::npos;

  EXPECT_EQ(check.exitStatus == 2, loadFailed) << "check:\n"
                                               << check.out << check.err << "peltori:\n"
                                               << peltori.err;

  // A load that stops at a record: the first error of check is that record.
  std::smatch m;
  static const std::regex unitLine("File=(PELNAM|PELDAT), Unit=8, Record=([0-9]+)");
  if (std::regex_search(peltori.err, m, unitLine)) {
    std::regex firstError("(^|\n)" + m[1].str() + ":" + m[2].str() + ":[0-9]+: error: ");
    std::smatch first;
    EXPECT_TRUE(std::regex_search(check.out, first, firstError) &&
                check.out.substr(0, static_cast<size_t>(first.position())).find(": error: ") ==
                    std::string::npos)
        << "check:\n"
        << check.out << "peltori:\n"
        << peltori.err;
  }
  // The records left unread: peltori's notices.
  if (!loadFailed) {
    EXPECT_EQ(peltori.out.find(shown(texts::PastCapacityNotice)) != std::string::npos,
              check.out.find(" is past the 50th ") != std::string::npos)
        << check.out;
    EXPECT_EQ(peltori.out.find(shown(texts::AfterBlankNameNotice)) != std::string::npos,
              check.out.find(" comes after the blank name ") != std::string::npos)
        << check.out;
    EXPECT_EQ(peltori.out.find(shown(texts::AfterEndMarkNotice)) != std::string::npos,
              check.out.find(" an end-of-file mark (Ctrl-Z) hides ") != std::string::npos)
        << check.out;
  }
}

TEST(PelbankCheckAgreesWithPeltori, OnEveryFixture) {
  std::vector<FixtureFile> nameFiles = fixturesNamed("PELNAM");
  std::vector<FixtureFile> valueFiles = fixturesNamed("PELDAT");
  ASSERT_FALSE(nameFiles.empty());
  ASSERT_FALSE(valueFiles.empty());
  std::vector<std::pair<std::string, std::optional<std::string>>> values;
  values.reserve(valueFiles.size() + 2);
  for (const FixtureFile& v : valueFiles) values.emplace_back(v.path, v.bytes);
  values.emplace_back("a clean PELDAT of 50 records", longValueFile());
  values.emplace_back("no PELDAT", std::nullopt);

  for (const FixtureFile& n : nameFiles) {
    for (const auto& [valuePath, valueBytes] : values) {
      SCOPED_TRACE(n.path + " with " + valuePath);
      expectAgreement(n.bytes, valueBytes);
    }
  }
  for (const FixtureFile& v : valueFiles) {
    SCOPED_TRACE("no PELNAM with " + v.path);
    expectAgreement(std::nullopt, v.bytes);
  }
}

// The report's load reads as the program's own: the same bank, the same
// notices and the same first failure, on every pair of fixtures (both files
// present, since the program's load would create a missing one).
struct Loaded {
  IoStatus status;
  DataBank bank;
  LoadNotices notices;
};

Loaded loadIn(const TempDir& dir, bool inspect) {
  Loaded l;
  if (inspect) {
    pelbank::LoadedBank loaded;
    pelbank::LoadBank(loaded, dir.path());
    return {loaded.status, loaded.bank, loaded.notices};
  }
  Unit unit{Unit::BankUnitNumber};
  BankFileNames names;
  names.directory = dir.path();
  l.status = LoadDataBank(unit, names, l.bank, l.notices);
  return l;
}

TEST(PelbankCheckAgreesWithPeltori, TheReportsLoadIsTheProgramsLoad) {
  for (const FixtureFile& n : fixturesNamed("PELNAM")) {
    for (const FixtureFile& v : fixturesNamed("PELDAT")) {
      SCOPED_TRACE(n.path + " with " + v.path);
      TempDir dir;
      dir.write("PELNAM", n.bytes);
      dir.write("PELDAT", v.bytes);
      Loaded program = loadIn(dir, false);
      Loaded report = loadIn(dir, true);
      EXPECT_EQ(report.status.kind, program.status.kind);
      EXPECT_EQ(report.status.file, program.status.file);
      EXPECT_EQ(report.status.record, program.status.record);
      EXPECT_EQ(report.status.position, program.status.position);
      EXPECT_EQ(report.notices.pastCapacity, program.notices.pastCapacity);
      EXPECT_EQ(report.notices.afterBlankName, program.notices.afterBlankName);
      EXPECT_EQ(report.bank.count, program.bank.count);
      for (int i = 1; i <= program.bank.count; ++i) {
        EXPECT_EQ(report.bank.slot(i).name, program.bank.slot(i).name);
        EXPECT_EQ(report.bank.slot(i).comment, program.bank.slot(i).comment);
        if (program.status.ok()) {
          EXPECT_EQ(report.bank.slot(i).values, program.bank.slot(i).values);
        }
      }
    }
  }
}

}  // namespace
}  // namespace peltori::testing
