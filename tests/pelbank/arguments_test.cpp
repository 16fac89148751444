// The command line read into an invocation: where each operand goes, the
// options in any place, "--" and "-", and the text of each usage error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pelbank/arguments.h"

namespace peltori::pelbank {
namespace {

ParsedArguments Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "pelbank");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  return ParseArguments(static_cast<int>(words.size()), argv.data());
}

// What the request of the command named holds of the operands and the
// format, whichever command it is.
struct Placed {
  std::optional<std::string> directory;
  std::string table;
  bool dryRun = false;
  TableFormat format = TableFormat::Csv;
};

Placed PlacedOf(const Invocation& invocation) {
  const ExportRequest& exporting = invocation.exportRequest;
  const ImportRequest& importing = invocation.importRequest;
  switch (invocation.command) {
    case Command::Check: return {invocation.check.directory};
    case Command::Export: return {exporting.directory, "", false, exporting.format};
    case Command::Import:
      return {importing.directory, importing.table, importing.dryRun, importing.format};
    default: return {};
  }
}

TEST(PelbankArguments, OperandsAndOptionsInAnyOrder) {
  struct Case {
    std::vector<std::string> words;
    Command command;
    std::string table;
    std::optional<std::string> directory;
    bool dryRun;
    TableFormat format;
  };
  const Case cases[] = {
      {{"check"}, Command::Check, "", std::nullopt, false, TableFormat::Csv},
      {{"check", "bank"}, Command::Check, "", "bank", false, TableFormat::Csv},
      {{"export", "bank", "--format", "json"},
       Command::Export,
       "",
       "bank",
       false,
       TableFormat::Json},
      {{"export", "--format=json"}, Command::Export, "", std::nullopt, false, TableFormat::Json},
      {{"export", "--", "-bank"}, Command::Export, "", "-bank", false, TableFormat::Csv},
      {{"import", "-", "bank", "--dry-run"}, Command::Import, "-", "bank", true, TableFormat::Csv},
      {{"import", "--dry-run", "t.csv"},
       Command::Import,
       "t.csv",
       std::nullopt,
       true,
       TableFormat::Csv},
      {{"import", "--", "--dry-run"},
       Command::Import,
       "--dry-run",
       std::nullopt,
       false,
       TableFormat::Csv},
      {{"import", "t.csv", "bank", "--help"},
       Command::Help,
       "",
       std::nullopt,
       false,
       TableFormat::Csv},
      {{"import", "--format", "fds", "a.fds"},
       Command::Import,
       "a.fds",
       std::nullopt,
       false,
       TableFormat::Fds},
      {{"import", "a.in", "--format=cfast", "b"},
       Command::Import,
       "a.in",
       "b",
       false,
       TableFormat::Cfast},
      {{"import", "--format", "csv", "-"},
       Command::Import,
       "-",
       std::nullopt,
       false,
       TableFormat::Csv},
      {{"-h"}, Command::Help, "", std::nullopt, false, TableFormat::Csv},
      {{"--version"}, Command::Version, "", std::nullopt, false, TableFormat::Csv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front() + (c.words.size() > 1 ? " " + c.words[1] : ""));
    ParsedArguments parsed = Parse(c.words);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.invocation.command, c.command);
    Placed placed = PlacedOf(parsed.invocation);
    EXPECT_EQ(placed.table, c.table);
    EXPECT_EQ(placed.directory, c.directory);
    EXPECT_EQ(placed.dryRun, c.dryRun);
    EXPECT_EQ(placed.format, c.format);
  }
}

// The delimiter of a table, and the two banks of diff.
TEST(PelbankArguments, DelimiterAndDiff) {
  ParsedArguments p = Parse({"export", "--delimiter", ";", "bank"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.invocation.exportRequest.delimiter, ';');
  p = Parse({"import", "--delimiter=;", "t.csv"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.invocation.importRequest.delimiter, ';');
  EXPECT_EQ(Parse({"export"}).invocation.exportRequest.delimiter, ',');
  p = Parse({"diff", "old", "--format=json", "new"});
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.invocation.command, Command::Diff);
  EXPECT_EQ(p.invocation.diff.firstDirectory, "old");
  EXPECT_EQ(p.invocation.diff.directory, "new");
  EXPECT_EQ(p.invocation.diff.format, DiffFormat::Json);
  EXPECT_EQ(Parse({"diff", "a", "b"}).invocation.diff.format, DiffFormat::Text);
}

TEST(PelbankArguments, UsageErrorsSayWhatIsWrong) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "a command is needed"},
      {{"list"}, "unknown command \"list\""},
      {{"check", "a", "b"}, "check takes at most one directory"},
      {{"export", "a", "b"}, "export takes at most one directory"},
      {{"check", "--format", "csv"}, "unknown option --format for check"},
      {{"export", "--format"}, "--format needs csv, json, fds or cfast"},
      {{"export", "--format=xml"}, "unknown format \"xml\": csv, json, fds or cfast"},
      {{"import"}, "import needs the file to read"},
      {{"import", "a.csv", "dir", "more"}, "import takes a file and at most one directory"},
      {{"import", "--bogus", "--help"}, "unknown option --bogus for import"},
      {{"import", "--format"}, "--format needs csv, fds or cfast"},
      {{"import", "--format=json", "x"}, "unknown format \"json\" for import: csv, fds or cfast"},
      {{"import", "--format", "fds", "--thickness", "1", "x"},
       "unknown option --thickness for import"},
      {{"export", "--format", "cfast", "--thickness", "1", "--thickness=2"},
       "--thickness 2: a second default; give one material's as --thickness N=METRES"},
      {{"export", "--delimiter", ":"}, "--delimiter takes ',' or ';', not \":\""},
      {{"import", "t.csv", "--delimiter"}, "--delimiter takes ',' or ';'"},
      {{"export", "--delimiter=;", "--format", "json"},
       "--delimiter is for the csv format, not json"},
      {{"export", "--format", "fds", "--delimiter", ";"},
       "--delimiter is for the csv format, not fds"},
      {{"export", "--format", "cfast", "--thickness", "1", "--delimiter", ","},
       "--delimiter is for the csv format, not cfast"},
      {{"check", "--delimiter", ";"}, "unknown option --delimiter for check"},
      {{"diff", "a"}, "diff compares two directories: DIR1 DIR2"},
      {{"diff", "a", "b", "c"}, "diff compares two directories: DIR1 DIR2"},
      {{"diff", "--format", "fds", "a", "b"}, "unknown format \"fds\" for diff: csv or json"},
      {{"diff", "--delimiter", ";", "a", "b"}, "unknown option --delimiter for diff"},
      {{"import", "--format", "fds", "--delimiter", ";", "in.fds"},
       "--delimiter is for the csv format, not fds"},
      {{"import", "--delimiter=,", "--format=cfast", "in.in"},
       "--delimiter is for the csv format, not cfast"},
  };
  for (const auto& [words, error] : cases) {
    SCOPED_TRACE(error);
    EXPECT_EQ(Parse(words).error, error);
  }
}

// A word of the command line repeated in a usage error is written as the
// messages write outside text: an ESC or a line end in it would otherwise
// reach the terminal or forge a line of the report that follows.
TEST(PelbankArguments, UsageErrorsEscapeTheWordTheyRepeat) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"li\x1b[2Jst"}, "unknown command \"li\\x1B[2Jst\""},
      {{"check", "--x\npelbank: saved"}, "unknown option --x\\x0Apelbank: saved for check"},
      {{"export", "--format=\x1b]0;t\x07"},
       "unknown format \"\\x1B]0;t\\x07\": csv, json, fds or cfast"},
      {{"import", "--format", "csv\r\n", "t"},
       "unknown format \"csv\\x0D\\x0A\" for import: csv, fds or cfast"},
      {{"diff", "--format", "j\"son\x1b", "a", "b"},
       "unknown format \"j\\\"son\\x1B\" for diff: csv or json"},
      {{"export", "--delimiter", "\n"}, "--delimiter takes ',' or ';', not \"\\x0A\""},
      {{"export", "--format", "cfast", "--thickness", "\x1b"},
       "--thickness must be a positive number of metres, not \"\\x1B\""},
      {{"export", "--format", "cfast", "--thickness", "1", "--thickness=2\n"},
       "--thickness must be a positive number of metres, not \"2\\x0A\""},
      {{"export", "--format", "cfast", "--thickness", "1", "--thickness=\\2"},
       "--thickness must be a positive number of metres, not \"\\\\2\""},
      {{"report", "--flux", "\x1b[31m"},
       "--flux must be a number of kW/m2 above 0, not \"\\x1B[31m\""},
      {{"report", "--ambient", "x\ny"},
       "--ambient must be a number of degrees Celsius above -273.15, not \"x\\x0Ay\""},
  };
  for (const auto& [words, error] : cases) {
    SCOPED_TRACE(error);
    EXPECT_EQ(Parse(words).error, error);
  }
}

}  // namespace
}  // namespace peltori::pelbank
