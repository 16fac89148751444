// The pelbank command line, read into what a command needs.
//
//   line    := ( "--help" | "-h" )
//            | "--version"
//            | "check"  word*    one operand at most: DIR
//            | "export" word*    one operand at most: DIR
//            | "import" word*    FILE, then DIR at most
//            | "diff"   word*    DIR1 and DIR2
//            | "report" word*    one operand at most: DIR
//   word    := option | operand
//   option  := "--help" | "-h"                        after any command
//            | "--format" ( "csv" | "json" | "fds" | "cfast" )
//                                                     export; also --format=VALUE
//            | "--format" ( "csv" | "fds" | "cfast" ) import
//            | "--format" ( "csv" | "json" )          diff (default: lines of text)
//            | "--delimiter" ( "," | ";" )            export and import, for the csv
//                                                     format alone (DelimitedFormat)
//            | "--thickness" METRES                   export --format cfast only: the default,
//                                                     once; needed unless every material
//                                                     exported has its own
//            | "--thickness" N=METRES                 export --format cfast: material N's own
//            | "--material" N                         export --format fds or cfast; repeatable;
//                                                     N a number or a name
//            | "--columns" KEY{,KEY}                  export --format csv or json, once:
//                                                     the columns (export_columns.h)
//            | "--reactions" SPECIES                  export --format fds only: each material
//                                                     with ZKOPY and QVAP as a one-step
//                                                     reaction giving gas SPECIES (1 to 30
//                                                     printable ASCII characters, not all
//                                                     blanks), once
//            | "--dry-run"                            import only
//            | "--flux" NUMBER                        report only: kW/m2, above 0 (default 25)
//            | "--ambient" NUMBER                     report only: degrees C, above -273.15
//                                                     (default 20)
//            | "--title" TEXT                         report only: replaces the directory
//                                                     in the heading
//   operand := a word that does not begin with "-", the word "-", the empty
//              word, or any word after "--"
//
// An option that takes a value takes it as the next word or after "=".
// NUMBER is one number as the free-form reader reads it (12, -5, 2.5E1,
// 1.5D1, .5) and the whole word: nothing before or after it, no repeat
// count, no null. --flux, --ambient and --title are given once at most.
// Options and operands mix in any order after the command. A --help after
// the command asks for the help, whatever else the line holds, once the
// options have been read without an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pelbank/formats/export_columns.h"
#include "pelbank/formats/namelist_models.h"

namespace peltori::pelbank {

enum class Command { Help, Version, Check, Export, Import, Diff, Report };

// The table that export writes and import reads (import: not json).
enum class TableFormat { Csv, Json, Fds, Cfast };
// What diff writes: lines of text, or a table.
enum class DiffFormat { Text, Csv, Json };

struct CheckRequest {
  std::optional<std::string> directory;  // DIR, when one is given
};

struct ExportRequest {
  std::optional<std::string> directory;  // DIR, when one is given
  TableFormat format = TableFormat::Csv;
  char delimiter = ',';                                     // csv: ',' or ';'
  std::optional<double> thickness;                          // cfast: the default, metres, above 0
  std::vector<std::pair<std::string, double>> thicknessOf;  // --thickness N=METRES, as given
  std::vector<std::string> materials;    // fds and cfast: numbers or names as given,
                                         // not yet checked against the bank
  ExportColumns columns = AllColumns();  // csv and json: --columns, or every column
  std::optional<std::string> reactions;  // fds: the gas species of --reactions SPECIES
};

struct ImportRequest {
  std::optional<std::string> directory;  // DIR, when one is given
  std::string table;                     // FILE, "-" for standard input
  bool dryRun = false;
  TableFormat format = TableFormat::Csv;  // csv, fds or cfast
  char delimiter = ',';                   // csv: ',' or ';'
};

struct DiffRequest {
  std::string firstDirectory;            // DIR1
  std::optional<std::string> directory;  // DIR2
  DiffFormat format = DiffFormat::Text;
};

struct ReportRequest {
  std::optional<std::string> directory;  // DIR, when one is given
  double flux = 25;                      // kW/m2, above 0
  double ambient = 20;                   // degrees C, above -273.15
  std::optional<std::string> title;      // replaces the directory in the heading
};

// The command and its request: the request of `command` alone is filled in.
struct Invocation {
  Command command = Command::Help;
  CheckRequest check;
  ExportRequest exportRequest;
  ImportRequest importRequest;
  DiffRequest diff;
  ReportRequest report;
};

// The line read, or what is wrong with it.
struct ParsedArguments {
  Invocation invocation;
  std::string error;  // empty when the line is good
};

ParsedArguments ParseArguments(int argc, char** argv);

// The number that the whole of `word` is, read as the free-form reader
// reads a value; nothing when it is not one number alone (report's --flux
// and --ambient).
std::optional<double> WholeFreeFormNumber(std::string_view word);

// The word --format gives for `format`.
std::string_view FormatWord(TableFormat format);

// Whether a table of `format` takes --delimiter: csv alone.
bool DelimitedFormat(TableFormat format);

// The fire model whose namelist groups a table of `format` is: fds and
// cfast; nothing for csv and json.
std::optional<FireModel> NamelistModel(TableFormat format);

// The short usage that follows a usage error, the help of --help, and the
// line of --version ("pelbank 1.0").
std::string_view UsageText();
// A usage error as standard error shows it: "pelbank: WHAT", then the usage.
std::string UsageError(std::string_view what);
std::string_view HelpText();
std::string VersionText();

}  // namespace peltori::pelbank
