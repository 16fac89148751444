#include "pelbank/run.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank_directory.h"
#include "bank/bank_files.h"
#include "bank/bank_heal.h"
#include "bank/bank_lock.h"
#include "bank/signal_guard.h"
#include "pelbank/bank_access.h"
#include "pelbank/check.h"
#include "pelbank/export.h"
#include "pelbank/import.h"
#include "pelbank/messages.h"
#include "pelbank/namelist_arguments.h"
#include "pelbank/namelist_export.h"
#include "recio/failure_report.h"

namespace peltori::pelbank {

namespace {

constexpr std::string_view Usage =
    "usage: pelbank check [DIR]\n"
    "       pelbank export [--format csv|json] [DIR]\n"
    "       pelbank export --format fds [--material N]... [DIR]\n"
    "       pelbank export --format cfast --thickness METRES [--material N]... [DIR]\n"
    "       pelbank import [--dry-run] FILE [DIR]\n"
    "       pelbank --help\n";

constexpr std::string_view Help =
    "pelbank: check, export and import the PELTORI data bank (PELNAM and PELDAT)\n"
    "\n"
    "  check [DIR]      report, as FILE:LINE:COLUMN: lines, every record that\n"
    "                   peltori would not load or would stop at, negative values\n"
    "                   and names given twice; exit 0 clean, 1 warnings only,\n"
    "                   2 when peltori would fail to load the bank\n"
    "  export [--format csv|json] [DIR]\n"
    "                   write every material to standard output: NUMBER, NAME,\n"
    "                   COMMENT, the 20 catalogued values under their keys\n"
    "                   (ZJOZZ ... ZUFZZ) and ITEM21 to ITEM40 (default csv)\n"
    "  export --format fds|cfast [--thickness METRES] [--material N]... [DIR]\n"
    "                   write &MATL namelist groups for FDS or CFAST (which needs\n"
    "                   --thickness), every material or those numbered, in the\n"
    "                   models' units; exit 1 when a material without\n"
    "                   conductivity, specific heat or density is left out\n"
    "  import [--dry-run] FILE [DIR]\n"
    "                   add or replace (by exact name) the materials of a CSV\n"
    "                   table in the export's columns, after checking every row;\n"
    "                   saves as peltori's Exit does; FILE - is standard input;\n"
    "                   --dry-run shows what would change and writes nothing\n"
    "\n"
    "DIR is the directory of PELNAM and PELDAT (default: the current one).\n"
    "Exit status 2: bad usage, or the command failed and nothing was changed.\n"
    "See pelbank(1).\n";

struct Output {
  std::string out;
  std::string err;
};

int usageError(Output& io, const std::string& what) {
  io.err += "pelbank: " + what + "\n";
  io.err += Usage;
  return ExitFailed;
}

// The words after the command: options (with their values) and the rest.
struct Arguments {
  std::vector<std::string> positional;
  bool dryRun = false;
  std::string format = "csv";
  std::optional<double> thickness;  // export --format cfast, metres, above 0
  std::vector<int> materials;       // export --format fds|cfast, not yet checked against the bank
};

// The value of option `name` in argv[i]: after "=" in the same word, or the
// next word (i moves past it). Nothing when the word is not that option;
// an empty value with `missing` set when the line ends after it.
std::optional<std::string> optionValue(std::string_view name, const std::string& word, int argc,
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

bool parseArguments(std::string_view command, int argc, char** argv, Arguments& args, Output& io,
                    int& status, bool& help) {
  bool optionsEnd = false;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    bool missing = false;
    std::optional<std::string> value;
    if (optionsEnd || word == "-" || word.empty() || word[0] != '-') {
      args.positional.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnd = true;
    } else if (word == "--help" || word == "-h") {
      help = true;
    } else if (command == "import" && word == "--dry-run") {
      args.dryRun = true;
    } else if (command == "export" &&
               (value = optionValue("--format", word, argc, argv, i, missing))) {
      if (missing) {
        status = usageError(io, "--format needs csv, json, fds or cfast");
        return false;
      }
      args.format = *value;
      if (args.format != "csv" && args.format != "json" && !NamelistFormat(args.format)) {
        status = usageError(io, "unknown format \"" + args.format + "\": csv, json, fds or cfast");
        return false;
      }
    } else if (command == "export" &&
               (value = optionValue("--thickness", word, argc, argv, i, missing))) {
      double metres = 0;
      std::optional<std::string> problem =
          missing ? "--thickness needs a number" : ParseThickness(*value, metres);
      if (problem) {
        status = usageError(io, *problem);
        return false;
      }
      args.thickness = metres;
    } else if (command == "export" &&
               (value = optionValue("--material", word, argc, argv, i, missing))) {
      int number = 0;
      std::optional<std::string> problem =
          missing ? "--material needs a number" : ParseMaterialNumber(*value, number);
      if (problem) {
        status = usageError(io, *problem);
        return false;
      }
      args.materials.push_back(number);
    } else {
      status = usageError(io, "unknown option " + word + " for " + std::string(command));
      return false;
    }
  }
  if (command == "export") {
    if (std::optional<std::string> problem = NamelistOptionsProblem(
            args.format, args.thickness.has_value(), !args.materials.empty())) {
      status = usageError(io, *problem);
      return false;
    }
  }
  return true;
}

// The prefix that names the files of DIR in messages: "DIR/", or nothing
// for the current directory.
std::string prefixOf(const std::vector<std::string>& positional, size_t dirIndex) {
  if (positional.size() <= dirIndex) return "";
  std::string dir = positional[dirIndex];
  return dir.back() == '/' ? dir : dir + "/";
}

// The bank's directory, given at `dirIndex` or the current one (empty).
std::string directoryOf(const std::vector<std::string>& positional, size_t dirIndex) {
  return positional.size() <= dirIndex ? std::string() : positional[dirIndex];
}

bool enter(const std::vector<std::string>& positional, size_t dirIndex, Output& io) {
  if (positional.size() <= dirIndex) return true;
  std::string error;
  if (UsableBankDirectory(positional[dirIndex], error)) return true;
  io.err += "pelbank: cannot enter the directory " + error + "\n";
  return false;
}

int beingSaved(Output& io) {
  io.err += BeingSaved;
  return ExitFailed;
}

int runCheck(const Arguments& args, Output& io) {
  if (args.positional.size() > 1) return usageError(io, "check takes at most one directory");
  if (!enter(args.positional, 0, io)) return ExitFailed;
  LoadedBank loaded;
  if (!LoadBank(loaded, directoryOf(args.positional, 0), true)) return beingSaved(io);
  std::vector<Finding> findings = CheckBank(loaded, prefixOf(args.positional, 0));
  BankFileNames names;
  names.directory = directoryOf(args.positional, 0);
  HealOutcome pending = FindInterruptedSave(names);
  if (pending != HealOutcome::Nothing)
    findings.insert(findings.begin(),
                    {Severity::Warning, prefixOf(args.positional, 0) + NameFileName(), 1, 1,
                     pending == HealOutcome::Completed
                         ? "a save was interrupted between its renames: the next start of "
                           "peltori or pelbank import completes it (the new bank)"
                         : "a save was interrupted before its renames: the next start of "
                           "peltori or pelbank import undoes it (the old bank)"});
  io.out += FormatFindings(findings);
  return CheckStatus(findings);
}

// The load's findings that concern a command that uses the bank: all but
// a missing PELNAM, which is simply an empty bank.
std::vector<Finding> bankFindings(const LoadedBank& loaded, const std::string& prefix) {
  std::vector<Finding> findings = LoadFindings(loaded, prefix);
  if (loaded.detail.nameFileMissing) findings.erase(findings.begin());
  return findings;
}

// fds and cfast: a material number that the bank does not hold is a usage
// error; a material left out makes the status 1.
int exportNamelist(const Arguments& args, const DataBank& bank, Output& io) {
  if (std::optional<std::string> problem = MaterialRangeProblem(args.materials, bank.count))
    return usageError(io, *problem);
  NamelistRequest request;
  request.model = args.format == "cfast" ? FireModel::Cfast : FireModel::Fds;
  request.thickness = args.thickness.value_or(0);
  request.materials = args.materials;
  request.directory = directoryOf(args.positional, 0);
  NamelistExport exported = ExportNamelist(bank, request);
  for (const std::string& warning : exported.warnings) io.err += "pelbank: " + warning + "\n";
  io.out += exported.text;
  return exported.status;
}

int runExport(const Arguments& args, Output& io) {
  if (args.positional.size() > 1) return usageError(io, "export takes at most one directory");
  if (!enter(args.positional, 0, io)) return ExitFailed;
  LoadedBank loaded;
  if (!LoadBank(loaded, directoryOf(args.positional, 0))) return beingSaved(io);
  std::vector<Finding> findings = bankFindings(loaded, prefixOf(args.positional, 0));
  io.err += FormatFindings(findings);
  if (HasErrors(findings)) return ExitFailed;
  if (NamelistFormat(args.format)) return exportNamelist(args, loaded.bank, io);
  io.out += args.format == "json" ? ExportJson(loaded.bank) : ExportCsv(loaded.bank);
  return 0;
}

bool readWhole(const std::string& path, std::string& data, Output& io) {
  int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    io.err += "pelbank: cannot open " + path + ": " + std::strerror(errno) + "\n";
    return false;
  }
  char block[65536];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      io.err += "pelbank: cannot read " + path + ": " + std::strerror(errno) + "\n";
      if (fd != STDIN_FILENO) ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(block, static_cast<size_t>(n));
  }
  if (fd != STDIN_FILENO) ::close(fd);
  return true;
}

// The one writer's start, as peltori's: the bank's lock (refused while
// another run holds it) and, under it, the healing of an interrupted save.
// False, with the message given, when the import must not go on.
bool beginWriting(BankLock& lock, const BankFileNames& names, const std::string& prefix,
                  Output& io) {
  const std::string directory = DirectoryForMessages(names);
  BankLock::Result taken = lock.take(names);
  if (taken.outcome == BankLock::Outcome::InUse) {
    io.err +=
        "pelbank: " + directory + ": the data bank is in use by another run; nothing is imported\n";
    return false;
  }
  if (taken.outcome == BankLock::Outcome::NoLocks)
    io.err += "pelbank: the file system of " + directory +
              " offers no locks; another run could change the data bank at the same time\n";
  if (!lock.held()) return true;
  HealOutcome healed = HealOutcome::Nothing;
  IoStatus s = HealInterruptedSave(names, healed);
  if (!s.ok()) {
    io.err += "pelbank: " + prefix + s.file +
              ": an interrupted save could not be put right: " + std::string(FailureText(s.kind)) +
              "; nothing is imported\n";
    return false;
  }
  if (healed == HealOutcome::Completed)
    io.err += "pelbank: " + directory + ": an interrupted save was completed\n";
  if (healed == HealOutcome::Undone)
    io.err += "pelbank: " + directory + ": an interrupted save was undone\n";
  return true;
}

int runImport(const Arguments& args, Output& io) {
  if (args.positional.empty()) return usageError(io, "import needs the CSV file to read");
  if (args.positional.size() > 2)
    return usageError(io, "import takes a CSV file and at most one directory");
  const std::string& path = args.positional[0];
  std::string table;
  if (!readWhole(path, table, io)) return ExitFailed;
  const std::string file = path == "-" ? "<stdin>" : path;  // as messages name it
  if (!enter(args.positional, 1, io)) return ExitFailed;
  std::string prefix = prefixOf(args.positional, 1);

  BankFileNames names;
  names.directory = directoryOf(args.positional, 1);
  BankLock lock;  // a dry run writes nothing: a reader, as check and export
  if (!args.dryRun && !beginWriting(lock, names, prefix, io)) return ExitFailed;
  LoadedBank loaded;
  if (!LoadBank(loaded, names.directory)) return beingSaved(io);
  std::vector<Finding> findings = bankFindings(loaded, prefix);
  long line = 0, column = 0;
  if (FirstUnloadedMaterial(loaded, line, column)) {
    findings.push_back({Severity::Error, prefix + NameFileName(), line, column,
                        "the bank holds materials that peltori does not load, and a save "
                        "would lose them: nothing is imported"});
  }
  io.err += FormatFindings(findings);
  if (HasErrors(findings)) return ExitFailed;

  std::vector<Finding> problems;
  std::vector<ImportRow> rows = ReadImportTable(table, file, problems);
  ImportPlan plan = PlanImport(loaded.bank, rows, file, problems);
  if (!problems.empty()) {
    io.err += FormatFindings(problems);
    io.err += "pelbank: nothing is imported\n";
    return ExitFailed;
  }
  io.out += DescribeChanges(plan);
  bool changes = std::any_of(plan.changes.begin(), plan.changes.end(),
                             [](const ImportChange& c) { return c.kind != ChangeKind::Unchanged; });
  if (!changes) {
    io.out += rows.empty() ? "nothing to import\n" : "nothing changes\n";
    return 0;
  }
  if (args.dryRun) {
    io.out += "dry run: " + NameFileName() + " and " + ValueFileName() + " are not written\n";
    return 0;
  }
  InstallSignalGuard(DieOfSignal);  // during the save: peltori's own guard
  Units units;
  SaveWarnings warnings;
  IoStatus saved = SaveDataBank(units, names, plan.result, &warnings);
  if (!saved.ok()) {
    io.out.clear();  // the changes described were not made
    std::string where = prefix + (saved.file.empty() ? NameFileName() : saved.file);
    io.err +=
        "pelbank: " + where + ": the save failed: " + std::string(FailureText(saved.kind)) + "\n";
    return ExitFailed;
  }
  io.out += "saved " + NameFileName() + " and " + ValueFileName() + ": " +
            std::to_string(plan.result.count) + " materials\n";
  if (warnings.directoryNotFlushed) io.err += DirectoryNotFlushedWarning("pelbank");
  return 0;
}

bool writeAll(int fd, const std::string& text) {
  const char* data = text.data();
  size_t size = text.size();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int run(int argc, char** argv, Output& io) {
  if (argc < 2) return usageError(io, "a command is needed");
  std::string command = argv[1];
  if (command == "--help" || command == "-h") {
    io.out += Help;
    return 0;
  }
  if (command != "check" && command != "export" && command != "import")
    return usageError(io, "unknown command \"" + command + "\"");
  Arguments args;
  int status = 0;
  bool help = false;
  if (!parseArguments(command, argc, argv, args, io, status, help)) return status;
  if (help) {
    io.out += Help;
    return 0;
  }
  if (command == "check") return runCheck(args, io);
  if (command == "export") return runExport(args, io);
  return runImport(args, io);
}

}  // namespace

int RunPelbank(int argc, char** argv) {
  Output io;
  int status = run(argc, argv, io);
  writeAll(STDERR_FILENO, io.err);
  if (!writeAll(STDOUT_FILENO, io.out)) {
    writeAll(STDERR_FILENO, "pelbank: cannot write to standard output: " +
                                std::string(std::strerror(errno)) + "\n");
    return ExitFailed;
  }
  return status;
}

}  // namespace peltori::pelbank
