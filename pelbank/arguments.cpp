#include "pelbank/arguments.h"

#include <vector>

#include "pelbank/namelist_arguments.h"

namespace peltori::pelbank {

namespace {

constexpr std::string_view Usage =
    "usage: pelbank check [DIR]\n"
    "       pelbank export [--format csv|json] [--delimiter ,|;] [--columns KEY,...] [DIR]\n"
    "       pelbank export --format fds [--material N]... [DIR]\n"
    "       pelbank export --format cfast --thickness [N=]METRES... [--material N]... [DIR]\n"
    "       pelbank import [--format csv|fds|cfast] [--dry-run] [--delimiter ,|;] FILE [DIR]\n"
    "       pelbank diff [--format csv|json] DIR1 DIR2\n"
    "       pelbank --help\n"
    "       pelbank --version\n";

constexpr std::string_view Help =
    "pelbank: check, export, import and compare the PELTORI data bank (PELNAM and PELDAT)\n"
    "\n"
    "  check [DIR]      report, as FILE:LINE:COLUMN: lines, every record that\n"
    "                   peltori would not load or would stop at, negative values,\n"
    "                   values past a physical rule (a unit slip: a specific heat\n"
    "                   in kJ, a temperature in Celsius) and names given twice;\n"
    "                   exit 0 clean, 1 warnings only, 2 when peltori would fail\n"
    "                   to load the bank\n"
    "  export [--format csv|json] [--delimiter ,|;] [--columns KEY,...] [DIR]\n"
    "                   write every material to standard output: NUMBER, NAME,\n"
    "                   COMMENT (without their padding blanks), the 20\n"
    "                   catalogued values under their keys (ZJOZZ ... ZUFZZ)\n"
    "                   and ITEM21 to ITEM40 (default csv); --delimiter ';'\n"
    "                   separates the cells by semicolons and writes a decimal\n"
    "                   comma in every number; --columns writes the keys named,\n"
    "                   in their order, after NUMBER, NAME and COMMENT (json:\n"
    "                   NAME and COMMENT, NUMBER only when named); --columns\n"
    "                   named: the 20 catalogued values\n"
    "  export --format fds|cfast [--thickness [N=]METRES]... [--material N]... [DIR]\n"
    "                   write &MATL namelist groups for FDS or CFAST, every\n"
    "                   material or those given by number or name, in the\n"
    "                   models' units; CFAST needs --thickness METRES for every\n"
    "                   material, or N=METRES for material N; exit 1 when a\n"
    "                   material without conductivity, specific heat or density\n"
    "                   is left out\n"
    "  import [--format csv|fds|cfast] [--dry-run] [--delimiter ,|;] FILE [DIR]\n"
    "                   add or replace (by exact name) the materials of a CSV\n"
    "                   table in the export's columns, or of the &MATL groups of\n"
    "                   an FDS or CFAST input file, after checking all of it;\n"
    "                   saves as peltori's Exit does; FILE - is standard input;\n"
    "                   --dry-run shows what would change and writes nothing;\n"
    "                   --delimiter ';' reads semicolons and decimal commas\n"
    "  diff [--format csv|json] DIR1 DIR2\n"
    "                   one line per material added, removed, moved or changed\n"
    "                   (matched by name) from the bank of DIR1 to that of DIR2;\n"
    "                   exit 0 equal, 1 different, 2 a bank that cannot be read\n"
    "  --version        print pelbank's name and version\n"
    "\n"
    "DIR is the directory of PELNAM and PELDAT (default: the current one).\n"
    "Exit status 2: bad usage, or the command failed and nothing was changed;\n"
    "1 after an import whose save is done but whose summary could not be written.\n"
    "See pelbank(1).\n";

ParsedArguments Failed(std::string what) { return {Invocation{}, std::move(what)}; }

// The value of option `name` in argv[i]: after "=" in the same word, or the
// next word (i moves past it). Nothing when `word` is not that option; an
// empty optional value with `missing` set when the line ends after it.
std::optional<std::string> OptionValue(std::string_view name, const std::string& word, int argc,
                                       char** argv, int& i, bool& missing) {
  if (word == name) {
    if (i + 1 == argc) {
      missing = true;
      return std::string();
    }
    return std::string(argv[++i]);
  }
  if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 &&
      word[name.size()] == '=')
    return word.substr(name.size() + 1);
  return std::nullopt;
}

std::optional<Command> CommandNamed(std::string_view word) {
  if (word == "check") return Command::Check;
  if (word == "export") return Command::Export;
  if (word == "import") return Command::Import;
  if (word == "diff") return Command::Diff;
  return std::nullopt;
}

// The format that --format names for export and import.
std::optional<TableFormat> TableFormatNamed(std::string_view word) {
  for (TableFormat format :
       {TableFormat::Csv, TableFormat::Json, TableFormat::Fds, TableFormat::Cfast})
    if (word == FormatWord(format)) return format;
  return std::nullopt;
}

// The format that --format names for diff: csv or json (text is its default
// and has no word).
std::optional<DiffFormat> DiffFormatNamed(std::string_view word) {
  if (word == "csv") return DiffFormat::Csv;
  if (word == "json") return DiffFormat::Json;
  return std::nullopt;
}

// Places the operands in the command's request: DIR for check and export,
// FILE and DIR for import, DIR1 and DIR2 for diff.
ParsedArguments WithOperands(Invocation invocation, const std::string& command,
                             const std::vector<std::string>& operands) {
  std::optional<std::string> last;
  switch (invocation.command) {
    case Command::Diff:
      if (operands.size() != 2) return Failed("diff compares two directories: DIR1 DIR2");
      invocation.diff.firstDirectory = operands[0];
      invocation.diff.directory = operands[1];
      break;
    case Command::Import:
      if (operands.empty()) return Failed("import needs the file to read");
      if (operands.size() > 2) return Failed("import takes a file and at most one directory");
      invocation.importRequest.table = operands[0];
      if (operands.size() == 2) invocation.importRequest.directory = operands[1];
      break;
    default:
      if (operands.size() > 1) return Failed(command + " takes at most one directory");
      if (!operands.empty()) last = operands[0];
      if (invocation.command == Command::Check) invocation.check.directory = last;
      if (invocation.command == Command::Export) invocation.exportRequest.directory = last;
      break;
  }
  return {std::move(invocation), ""};
}

}  // namespace

std::string_view FormatWord(TableFormat format) {
  switch (format) {
    case TableFormat::Csv: return "csv";
    case TableFormat::Json: return "json";
    case TableFormat::Fds: return "fds";
    case TableFormat::Cfast: return "cfast";
  }
  return "";
}

bool DelimitedFormat(TableFormat format) { return format == TableFormat::Csv; }

std::optional<FireModel> NamelistModel(TableFormat format) {
  if (format == TableFormat::Fds) return FireModel::Fds;
  if (format == TableFormat::Cfast) return FireModel::Cfast;
  return std::nullopt;
}

std::string_view UsageText() { return Usage; }
std::string UsageError(std::string_view what) {
  return "pelbank: " + std::string(what) + "\n" + std::string(Usage);
}
std::string_view HelpText() { return Help; }
// The version is the project's, given by the build.
std::string VersionText() { return std::string("pelbank ") + PELTORI_VERSION + "\n"; }

ParsedArguments ParseArguments(int argc, char** argv) {
  if (argc < 2) return Failed("a command is needed");
  std::string command = argv[1];
  if (command == "--help" || command == "-h") return {Invocation{}, ""};
  if (command == "--version") return {Invocation{Command::Version}, ""};
  std::optional<Command> named = CommandNamed(command);
  if (!named) return Failed("unknown command \"" + command + "\"");

  Invocation invocation;
  invocation.command = *named;
  ExportRequest& exporting = invocation.exportRequest;
  ImportRequest& importing = invocation.importRequest;
  // The table's format and delimiter: export's or import's.
  TableFormat& format = *named == Command::Import ? importing.format : exporting.format;
  char& delimiter = *named == Command::Import ? importing.delimiter : exporting.delimiter;
  bool delimiterGiven = false;
  std::vector<std::string> operands;
  bool help = false;
  bool optionsEnd = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    bool missing = false;
    std::optional<std::string> value;
    if (optionsEnd || word == "-" || word.empty() || word[0] != '-') {
      operands.push_back(word);
    } else if (word == "--") {
      optionsEnd = true;
    } else if (word == "--help" || word == "-h") {
      help = true;
    } else if (*named == Command::Import && word == "--dry-run") {
      importing.dryRun = true;
    } else if (*named == Command::Export &&
               (value = OptionValue("--format", word, argc, argv, i, missing))) {
      if (missing) return Failed("--format needs csv, json, fds or cfast");
      std::optional<TableFormat> given = TableFormatNamed(*value);
      if (!given) return Failed("unknown format \"" + *value + "\": csv, json, fds or cfast");
      format = *given;
    } else if (*named == Command::Import &&
               (value = OptionValue("--format", word, argc, argv, i, missing))) {
      if (missing) return Failed("--format needs csv, fds or cfast");
      std::optional<TableFormat> given = TableFormatNamed(*value);
      if (!given || *given == TableFormat::Json)
        return Failed("unknown format \"" + *value + "\" for import: csv, fds or cfast");
      format = *given;
    } else if (*named == Command::Diff &&
               (value = OptionValue("--format", word, argc, argv, i, missing))) {
      if (missing) return Failed("--format needs csv or json");
      std::optional<DiffFormat> given = DiffFormatNamed(*value);
      if (!given) return Failed("unknown format \"" + *value + "\" for diff: csv or json");
      invocation.diff.format = *given;
    } else if ((*named == Command::Export || *named == Command::Import) &&
               (value = OptionValue("--delimiter", word, argc, argv, i, missing))) {
      if (missing || (*value != "," && *value != ";"))
        return Failed("--delimiter takes ',' or ';'" +
                      (missing ? std::string() : ", not \"" + *value + "\""));
      delimiter = (*value)[0];
      delimiterGiven = true;
    } else if (*named == Command::Export &&
               (value = OptionValue("--thickness", word, argc, argv, i, missing))) {
      if (missing) return Failed("--thickness needs a number");
      double metres = 0;
      std::string material;
      if (std::optional<std::string> problem = ParseThicknessOption(*value, material, metres))
        return Failed(*problem);
      if (!material.empty()) {
        exporting.thicknessOf.emplace_back(material, metres);
      } else if (exporting.thickness) {
        return Failed("--thickness " + *value + ": a second default; give one material's as " +
                      "--thickness N=METRES");
      } else {
        exporting.thickness = metres;
      }
    } else if (*named == Command::Export &&
               (value = OptionValue("--columns", word, argc, argv, i, missing))) {
      if (exporting.columns.given) return Failed("--columns is given twice");
      if (std::optional<std::string> problem = ParseColumnsOption(*value, exporting.columns))
        return Failed(*problem);
    } else if (*named == Command::Export &&
               (value = OptionValue("--material", word, argc, argv, i, missing))) {
      if (missing || value->empty()) return Failed("--material needs a material number or name");
      exporting.materials.push_back(*value);
    } else {
      return Failed(std::string("unknown option ").append(word).append(" for ").append(command));
    }
  }
  if (help) return {Invocation{}, ""};
  if (delimiterGiven && !DelimitedFormat(format))
    return Failed("--delimiter is for the csv format, not " + std::string(FormatWord(format)));
  if (*named == Command::Export && exporting.columns.given && NamelistModel(exporting.format))
    return Failed("--columns is for the csv and json formats, not " +
                  std::string(FormatWord(exporting.format)));
  if (*named == Command::Export) {
    bool thickness = exporting.thickness.has_value() || !exporting.thicknessOf.empty();
    if (std::optional<std::string> problem = NamelistOptionsProblem(
            NamelistModel(exporting.format), thickness, !exporting.materials.empty()))
      return Failed(*problem);
  }
  return WithOperands(std::move(invocation), command, operands);
}

}  // namespace peltori::pelbank
