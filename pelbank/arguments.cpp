#include "pelbank/arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <vector>

#include "pelbank/formats/messages.h"
#include "pelbank/formats/namelist_arguments.h"
#include "recio/free_form_reader.h"
#include "recio/message_text.h"
#include "recio/unit.h"

namespace peltori::pelbank {

namespace {

constexpr std::string_view Usage =
    "usage: pelbank check [DIR]\n"
    "       pelbank export [--format csv|json] [--delimiter ,|;] [--columns KEY,...] [DIR]\n"
    "       pelbank export --format fds [--reactions SPECIES] [--material N]... [DIR]\n"
    "       pelbank export --format cfast --thickness [N=]METRES... [--material N]... [DIR]\n"
    "       pelbank import [--format csv|fds|cfast] [--dry-run] [--delimiter ,|;] FILE [DIR]\n"
    "       pelbank diff [--format csv|json] DIR1 DIR2\n"
    "       pelbank report [--flux KW/M2] [--ambient CELSIUS] [--title TEXT] [DIR]\n"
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
    "                   is left out; --reactions SPECIES (fds) writes each\n"
    "                   material with ZKOPY and QVAP as a one-step reaction\n"
    "                   giving the gas SPECIES that the input's &REAC burns\n"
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
    "  report [--flux KW/M2] [--ambient CELSIUS] [--title TEXT] [DIR]\n"
    "                   write one self-contained HTML page to standard output:\n"
    "                   the table of materials in reading units with check's\n"
    "                   warnings marked, the ignitability chart (k rho c against\n"
    "                   ZKOIG) and the times to ignition at the flux (default\n"
    "                   25 kW/m2) from the ambient (default 20 C); --title\n"
    "                   replaces the directory in the heading\n"
    "  --version        print pelbank's name and version\n"
    "\n"
    "DIR is the directory of PELNAM and PELDAT (default: the current one).\n"
    "Exit status 2: bad usage, or the command failed and nothing was changed;\n"
    "1 after an import whose save is done but whose summary could not be written.\n"
    "See pelbank(1).\n";

ParsedArguments Failed(std::string what) { return {Invocation{}, std::move(what)}; }

// The longest word that can be a number: 30 characters of mantissa, a
// point, an exponent letter and 30 of exponent.
constexpr size_t LongestNumber = 62;

std::optional<Command> CommandNamed(std::string_view word) {
  if (word == "check") return Command::Check;
  if (word == "export") return Command::Export;
  if (word == "import") return Command::Import;
  if (word == "diff") return Command::Diff;
  if (word == "report") return Command::Report;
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

// Places the operands in the command's request: DIR for check, export and
// report, FILE and DIR for import, DIR1 and DIR2 for diff.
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
      if (invocation.command == Command::Report) invocation.report.directory = last;
      break;
  }
  return {std::move(invocation), ""};
}

// What the options read so far have made of the line. The table's format
// and delimiter are export's or import's, by the command.
struct OptionState {
  Invocation invocation;
  bool delimiterGiven = false;
  bool fluxGiven = false;
  bool ambientGiven = false;
  bool help = false;
  TableFormat& format() {
    return invocation.command == Command::Import ? invocation.importRequest.format
                                                 : invocation.exportRequest.format;
  }
  char& delimiter() {
    return invocation.command == Command::Import ? invocation.importRequest.delimiter
                                                 : invocation.exportRequest.delimiter;
  }
};

// What an option does with its value (none for an option that takes none;
// none too when the line ends where its value should be): the words of the
// usage error, or nothing when it is taken.
using OptionAction = std::string (*)(OptionState& state, const std::optional<std::string>& value);

// One option of the command line: its name, the commands that take it (a
// set of CommandBit), whether it takes a value (the next word, or after
// "=" in its own word) and what it sets.
struct OptionRule {
  std::string_view name;
  unsigned commands;
  bool takesValue;
  OptionAction apply;
};

constexpr unsigned CommandBit(Command command) { return 1U << static_cast<unsigned>(command); }
constexpr unsigned EveryCommand = CommandBit(Command::Check) | CommandBit(Command::Export) |
                                  CommandBit(Command::Import) | CommandBit(Command::Diff) |
                                  CommandBit(Command::Report);

std::string AskForHelp(OptionState& state, const std::optional<std::string>& /*value*/) {
  state.help = true;
  return "";
}

std::string SetDryRun(OptionState& state, const std::optional<std::string>& /*value*/) {
  state.invocation.importRequest.dryRun = true;
  return "";
}

std::string SetExportFormat(OptionState& state, const std::optional<std::string>& value) {
  if (!value) return "--format needs csv, json, fds or cfast";
  std::optional<TableFormat> given = TableFormatNamed(*value);
  if (!given) return "unknown format " + QuotedWhole(*value) + ": csv, json, fds or cfast";
  state.format() = *given;
  return "";
}

std::string SetImportFormat(OptionState& state, const std::optional<std::string>& value) {
  if (!value) return "--format needs csv, fds or cfast";
  std::optional<TableFormat> given = TableFormatNamed(*value);
  if (!given || *given == TableFormat::Json)
    return "unknown format " + QuotedWhole(*value) + " for import: csv, fds or cfast";
  state.format() = *given;
  return "";
}

std::string SetDiffFormat(OptionState& state, const std::optional<std::string>& value) {
  if (!value) return "--format needs csv or json";
  std::optional<DiffFormat> given = DiffFormatNamed(*value);
  if (!given) return "unknown format " + QuotedWhole(*value) + " for diff: csv or json";
  state.invocation.diff.format = *given;
  return "";
}

std::string SetDelimiter(OptionState& state, const std::optional<std::string>& value) {
  if (!value || (*value != "," && *value != ";"))
    return "--delimiter takes ',' or ';'" +
           (!value ? std::string() : ", not " + QuotedWhole(*value));
  state.delimiter() = (*value)[0];
  state.delimiterGiven = true;
  return "";
}

std::string SetThickness(OptionState& state, const std::optional<std::string>& value) {
  if (!value) return "--thickness needs a number";
  Checked<ThicknessOption> option = ParseThicknessOption(*value);
  if (!option) return option.problem().what;
  ExportRequest& exporting = state.invocation.exportRequest;
  const auto& [material, metres] = option.value();
  if (!material.empty()) {
    exporting.thicknessOf.emplace_back(material, metres);
  } else if (exporting.thickness) {
    return "--thickness " + EscapedText(*value) + ": a second default; give one material's as " +
           "--thickness N=METRES";
  } else {
    exporting.thickness = metres;
  }
  return "";
}

std::string SetColumns(OptionState& state, const std::optional<std::string>& value) {
  ExportRequest& exporting = state.invocation.exportRequest;
  if (exporting.columns.given) return "--columns is given twice";
  Checked<ExportColumns> columns = ParseColumns(value.value_or(""));
  if (!columns) return columns.problem().what;
  exporting.columns = std::move(columns).value();
  return "";
}

std::string AddMaterial(OptionState& state, const std::optional<std::string>& value) {
  if (!value || value->empty()) return "--material needs a material number or name";
  state.invocation.exportRequest.materials.push_back(*value);
  return "";
}

std::string SetFlux(OptionState& state, const std::optional<std::string>& value) {
  if (!value) return "--flux needs a number";
  if (state.fluxGiven) return "--flux is given twice";
  state.fluxGiven = true;
  std::optional<double> number = WholeFreeFormNumber(*value);
  if (!(number && *number > 0))
    return "--flux must be a number of kW/m2 above 0, not " + QuotedWhole(*value);
  state.invocation.report.flux = *number;
  return "";
}

std::string SetAmbient(OptionState& state, const std::optional<std::string>& value) {
  if (!value) return "--ambient needs a number";
  if (state.ambientGiven) return "--ambient is given twice";
  state.ambientGiven = true;
  std::optional<double> number = WholeFreeFormNumber(*value);
  if (!(number && *number > -273.15))
    return "--ambient must be a number of degrees Celsius above -273.15, not " +
           QuotedWhole(*value);
  state.invocation.report.ambient = *number;
  return "";
}

std::string SetTitle(OptionState& state, const std::optional<std::string>& value) {
  if (!value) return "--title needs a text";
  std::optional<std::string>& title = state.invocation.report.title;
  if (title) return "--title is given twice";
  title = *value;
  return "";
}

std::string SetReactions(OptionState& state, const std::optional<std::string>& value) {
  if (!value) return "--reactions needs the gas species that the input's &REAC burns";
  if (Checked<> species = CheckReactionSpecies(*value); !species) return species.problem().what;
  ExportRequest& exporting = state.invocation.exportRequest;
  if (exporting.reactions) return "--reactions is given twice: one gas species";
  exporting.reactions = *value;
  return "";
}

// Every option, each named once for each set of commands that takes it
// alike (--format says its own values to each command).
constexpr std::array<OptionRule, 14> Options{{
    {"--help", EveryCommand, false, AskForHelp},
    {"-h", EveryCommand, false, AskForHelp},
    {"--dry-run", CommandBit(Command::Import), false, SetDryRun},
    {"--format", CommandBit(Command::Export), true, SetExportFormat},
    {"--format", CommandBit(Command::Import), true, SetImportFormat},
    {"--format", CommandBit(Command::Diff), true, SetDiffFormat},
    {"--delimiter", CommandBit(Command::Export) | CommandBit(Command::Import), true, SetDelimiter},
    {"--thickness", CommandBit(Command::Export), true, SetThickness},
    {"--columns", CommandBit(Command::Export), true, SetColumns},
    {"--material", CommandBit(Command::Export), true, AddMaterial},
    {"--reactions", CommandBit(Command::Export), true, SetReactions},
    {"--flux", CommandBit(Command::Report), true, SetFlux},
    {"--ambient", CommandBit(Command::Report), true, SetAmbient},
    {"--title", CommandBit(Command::Report), true, SetTitle},
}};

// The option that `word` is for `command`: its name alone, or, for an
// option that takes a value, its name, "=" and the value; null when none is.
const OptionRule* OptionFor(Command command, std::string_view word) {
  for (const OptionRule& rule : Options) {
    if ((rule.commands & CommandBit(command)) == 0) continue;
    if (word == rule.name) return &rule;
    if (rule.takesValue && word.size() > rule.name.size() && word.starts_with(rule.name) &&
        word[rule.name.size()] == '=')
      return &rule;
  }
  return nullptr;
}

// The value of `rule` in argv[i]: after "=" in the same word, or the next
// word (i moves past it); nothing when the line ends after the option.
std::optional<std::string> OptionValue(const OptionRule& rule, const std::string& word, int argc,
                                       char** argv, int& i) {
  if (word != rule.name) return word.substr(rule.name.size() + 1);
  if (i + 1 == argc) return std::nullopt;
  return std::string(argv[++i]);
}

// What the options given say together: --delimiter for the csv format
// alone, --columns for export's csv and json formats, --reactions for fds
// alone, and the namelist options of export's format. The words of the
// usage error, or nothing.
std::string OptionsTogether(const OptionState& state) {
  const Invocation& invocation = state.invocation;
  TableFormat format = invocation.command == Command::Import ? invocation.importRequest.format
                                                             : invocation.exportRequest.format;
  if (state.delimiterGiven && !DelimitedFormat(format))
    return "--delimiter is for the csv format, not " + std::string(FormatWord(format));
  if (invocation.command == Command::Export) {
    const ExportRequest& exporting = invocation.exportRequest;
    if (exporting.columns.given && NamelistModel(exporting.format))
      return "--columns is for the csv and json formats, not " +
             std::string(FormatWord(exporting.format));
    if (exporting.reactions && exporting.format != TableFormat::Fds)
      return "--reactions is for --format fds, not " + std::string(FormatWord(exporting.format));
    bool thickness = exporting.thickness.has_value() || !exporting.thicknessOf.empty();
    if (Checked<> options = CheckNamelistOptions(NamelistModel(exporting.format), thickness,
                                                 !exporting.materials.empty());
        !options)
      return options.problem().what;
  }
  return "";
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

std::optional<double> WholeFreeFormNumber(std::string_view word) {
  // A separator, a repeat's star or a byte that ends a line would make the
  // word more than one value (or a null one).
  if (word.empty() || word.size() > LongestNumber ||
      word.find_first_of(" \t,/*\r\n") != std::string_view::npos)
    return std::nullopt;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  std::string line(word);
  line += '\n';
  bool written = ::write(ends[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(ends[1]);
  double value = 0;
  bool read = false;
  if (written) {
    Unit unit{Unit::ConsoleInNumber};
    unit.bindConsole(ends[0], -1, nullptr);
    read = FreeFormRead(unit, {Destination(&value)}).ok();
  }
  ::close(ends[0]);
  if (!read || !std::isfinite(value)) return std::nullopt;
  return value;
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
  if (!named) return Failed("unknown command " + QuotedWhole(command));

  OptionState state;
  state.invocation.command = *named;
  std::vector<std::string> operands;
  bool optionsEnd = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (optionsEnd || word == "-" || word.empty() || word[0] != '-') {
      operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnd = true;
      continue;
    }
    const OptionRule* rule = OptionFor(*named, word);
    if (rule == nullptr) return Failed("unknown option " + EscapedText(word) + " for " + command);
    std::optional<std::string> value;
    if (rule->takesValue) value = OptionValue(*rule, word, argc, argv, i);
    if (std::string error = rule->apply(state, value); !error.empty()) return Failed(error);
  }
  if (state.help) return {Invocation{}, ""};
  if (std::string error = OptionsTogether(state); !error.empty()) return Failed(error);
  return WithOperands(std::move(state.invocation), command, operands);
}

}  // namespace peltori::pelbank
