// pelbank import [--format csv|fds|cfast] [--dry-run] [--delimiter ,|;] FILE [DIR]: the CSV
// table (csv_import.h) or the model's MATL groups (namelist_import.h) read and
// checked, then the bank loaded, the changes described on standard
// output, and the bank saved as peltori's Exit saves it. Nothing is written when anything is
// wrong, when nothing changes, or on a dry run. Where the bank cannot be
// saved (WhyBankCannotBeSaved), the table is read and checked against the
// bank as a dry run reads it, its errors told, and then the import refused.
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include "bank/bank_files.h"
#include "bank/bank_lock.h"
#include "bank/bank_savable.h"
#include "commit/signal_guard.h"
#include "pelbank/command_support.h"
#include "pelbank/commands.h"
#include "pelbank/formats/csv_import.h"
#include "pelbank/formats/namelist_arguments.h"
#include "pelbank/formats/namelist_import.h"
#include "pelbank/planner/import_plan.h"
#include "recio/failure_report.h"
#include "recio/message_text.h"
#include "recio/write_all.h"
#include "texts/bank_texts.h"

namespace peltori::pelbank {

namespace {

// The table's file ("-": standard input) for reading; the problem's words
// a line for standard error.
Checked<int> OpenTable(const std::string& path) {
  if (path == "-") return STDIN_FILENO;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return Problem{"pelbank: cannot open " + EscapedText(path) + ": " + std::strerror(errno) + "\n",
                   {EscapedText(path)}};
  return fd;
}

// Closes the table's file when the import ends, however it ends.
struct TableFile {
  int fd;
  ~TableFile() {
    if (fd > STDIN_FILENO) ::close(fd);
  }
};

std::function<ssize_t(char*, size_t)> ReadFrom(int fd) {
  return [fd](char* block, size_t size) -> ssize_t {
    for (;;) {
      ssize_t n = ::read(fd, block, size);
      if (n >= 0 || errno != EINTR) return n;
    }
  };
}

// The one writer's start, as peltori's: the bank's lock (refused while
// another run holds it, or when its lock file is unusable) and, under it,
// the healing of an interrupted save. The lines for standard error of a
// start that goes on (no locks; a save completed or undone); the problem,
// its words a line for standard error, when the import must not go on.
Checked<std::string> BeginWriting(BankLock& lock, const BankPlace& place,
                                  const std::string& prefix) {
  const std::string directory = place.directoryForMessages();
  const SourcePosition where{directory};
  std::string notices;
  BankLock::Result taken = lock.take();
  if (taken.outcome == BankLock::Outcome::InUse)
    return Problem{"pelbank: " + directory + ": the data bank is in use by another run" +
                       HolderText(taken.holder) + "; nothing is imported\n",
                   where};
  if (taken.outcome == BankLock::Outcome::Refused)
    return Problem{"pelbank: cannot lock the data bank in " + directory + ": " +
                       LockProblemText(place, taken.problem) + "; nothing is imported\n",
                   where};
  if (taken.outcome == BankLock::Outcome::NoLocks)
    notices += NoLocksWarning("pelbank", place.names());
  HealReport healed;
  IoStatus s = lock.heal(healed);
  if (!s.ok())
    return Problem{notices + "pelbank: " + prefix + s.file +
                       ": an interrupted save could not be put right: " + FailureWithReason(s) +
                       "; nothing is imported\n",
                   {prefix + s.file}};
  if (healed.outcome == HealOutcome::CannotPutRight)
    return Problem{notices + "pelbank: an interrupted save in " + directory +
                       " cannot be put right: " +
                       CannotPutRightText(place, healed, "nothing is imported") + "\n",
                   where};
  if (healed.outcome == HealOutcome::Completed)
    notices += "pelbank: " + directory + ": an interrupted save was completed\n";
  if (healed.outcome == HealOutcome::Undone)
    notices += "pelbank: " + directory + ": an interrupted save was undone\n";
  return notices;
}

// The end of an import that a signal stops once its save is under way.
// Before the first rename the save is undone and the import dies of the
// signal, as it would without the guard; from then on, to the end of the
// process, the bank is saved (or left for the next start to finish): no
// summary, a line on standard error and status 1. Async-signal-safe: write
// of fixed texts, _exit.
void EndImportAfterSignal(int signal, InterruptedSave save) {
  if (save == InterruptedSave::Completed)
    WriteAll(STDERR_FILENO, "pelbank: interrupted; the data bank was saved\n");
  else if (save == InterruptedSave::CouldNotComplete)
    WriteAll(STDERR_FILENO, "pelbank: interrupted; the save will be completed at the next start\n");
  else
    DieOfSignal(signal);
  ::_exit(ExitSavedUnreported);
}

// An import that ends here, with `lines` for standard error.
CommandResult Ended(CommandResult result, std::string_view lines) {
  result.err += lines;
  return result;
}

// The table of `fd`, read whole (named `file` in findings) in the format of
// `request`; the problem, its words a line for standard error, when the
// source failed.
Checked<ImportTable> ReadTable(int fd, const ImportRequest& request, const std::string& file) {
  ImportTable table;
  int readErrno = 0;
  if (std::optional<FireModel> model = NamelistModel(request.format)) {
    NamelistReader reader(ReadFrom(fd));
    table = ReadNamelistTable(reader, *model, file);
    readErrno = reader.readErrno();
  } else {
    CsvReader reader(ReadFrom(fd), request.delimiter);
    table = ReadImportTable(reader, file, request.delimiter);
    readErrno = reader.readErrno();
  }
  if (readErrno != 0)
    return Problem{"pelbank: cannot read " + EscapedText(request.table) + ": " +
                       std::strerror(readErrno) + "\n",
                   {EscapedText(request.table)}};
  return table;
}

// The bank to import into, loaded as a reader loads it, with the lines for
// standard error of its load (a dry run's warning of a directory that
// cannot be listed, the load's findings); the problem, its words those
// lines, when saves keep coming between the reads, the load has errors, or
// the bank holds materials that peltori does not load, which a save would
// lose.
struct BankToImportInto {
  LoadedBank loaded;
  std::string lines;
};
Checked<BankToImportInto> LoadForImport(const BankPlace& place, const ImportRequest& request,
                                        const std::string& prefix) {
  BankToImportInto into;
  const SourcePosition where{prefix + NameFileName()};
  if (!LoadBank(into.loaded, place)) return Problem{BeingSaved, where};
  if (request.dryRun) into.lines += UnlistableWarning(request.directory);
  std::vector<Finding> findings = BankFindings(into.loaded, prefix);
  TextPosition at{0, 0};
  if (FirstUnloadedMaterial(into.loaded, at)) {
    findings.push_back({Severity::Error, prefix + NameFileName(), at,
                        "the bank holds materials that peltori does not load, and a save "
                        "would lose them: nothing is imported"});
  }
  into.lines += FormatFindings(findings);
  if (HasErrors(findings)) return Problem{into.lines, where};
  return into;
}

// What standard output says in the end of an import that saves nothing
// (no row changes the bank, or a dry run); nothing for one that saves.
std::string NothingSaved(const ImportPlan& plan, bool dryRun) {
  bool changes = std::any_of(plan.changes.begin(), plan.changes.end(),
                             [](const ImportChange& c) { return c.kind != ChangeKind::Unchanged; });
  if (!changes) return plan.rowCount == 0 ? "nothing to import\n" : "nothing changes\n";
  if (dryRun)
    return "dry run: " + NameFileName() + " and " + ValueFileName() + " are not written\n";
  return "";
}

// Saves the planned bank as peltori's Exit does, under the signal guard,
// and tells the outcome into `result` (whose output, the changes described,
// goes when the save fails).
CommandResult SaveImport(const BankPlace& place, const ImportPlan& plan, const std::string& prefix,
                         CommandResult result) {
  InstallSignalGuard(EndImportAfterSignal);  // from the save on: peltori's own guard
  Unit unit{Unit::BankUnitNumber};
  SaveWarnings warnings;
  IoStatus saved = SaveDataBank(unit, place, plan.result, &warnings);
  if (!saved.ok()) {
    result.out.clear();  // the changes described were not made, or not yet
    std::string where = prefix + (saved.file.empty() ? NameFileName() : saved.file);
    if (warnings.keptForNextStart)
      result.err += "pelbank: " + where + ": the save failed after " + NameFileName() +
                    " was replaced: " + ReasonOf(saved) +
                    "; the next start of peltori or pelbank import completes it\n";
    else
      result.err += "pelbank: " + where + ": the save failed: " + FailureWithReason(saved) + "\n";
    result.status = ExitFailed;
    return result;
  }
  result.saved = true;
  result.out += "saved " + NameFileName() + " and " + ValueFileName() + ": " +
                std::to_string(plan.result.count) + " materials\n";
  if (warnings.directoryNotFlushed) result.err += DirectoryNotFlushedWarning("pelbank");
  if (!warnings.notRemoved.empty()) {
    result.err += NotRemovedWarnings("pelbank", place, warnings.notRemoved);
    result.status = ExitSavedUnreported;
  }
  return result;
}

}  // namespace

CommandResult RunImport(const ImportRequest& request) {
  // The summary is written after the save: a reader of standard output that
  // has gone must not end the process between a save done and its report,
  // which then tells that the bank was saved.
  std::signal(SIGPIPE, SIG_IGN);
  CommandResult result;
  result.status = ExitFailed;
  Checked<int> opened = OpenTable(request.table);
  if (!opened) return Ended(std::move(result), opened.problem().what);
  TableFile tableFile{opened.value()};
  // The table as messages name it.
  const std::string file = request.table == "-" ? "<stdin>" : EscapedText(request.table);
  // The whole table is read before the bank: the bank is loaded and saved
  // in one go, however slowly the table comes.
  Checked<ImportTable> table = ReadTable(tableFile.fd, request, file);
  if (!table) return Ended(std::move(result), table.problem().what);
  if (Checked<> usable = CheckDirectory(request.directory); !usable)
    return Ended(std::move(result), usable.problem().what);
  const std::string prefix = FilePrefix(request.directory);

  BankFileNames names;
  names.directory = BankDirectory(request.directory);
  const BankPlace place(names);
  // A dry run writes nothing: a reader, as check and export, that takes no
  // lock and heals nothing. So does an import into a bank that cannot be
  // saved, which checks the table against the bank as a dry run reads it
  // and then refuses.
  BankLock lock(place);
  const SaveHindrance hindrance = request.dryRun ? SaveHindrance{} : WhyBankCannotBeSaved(place);
  const bool writing = !request.dryRun && hindrance.reason == Unsavable::None;
  if (writing) {
    Checked<std::string> begun = BeginWriting(lock, place, prefix);
    if (!begun) return Ended(std::move(result), begun.problem().what);
    result.err += begun.value();
  }
  Checked<BankToImportInto> bank = LoadForImport(place, request, prefix);
  if (!bank) return Ended(std::move(result), bank.problem().what);
  result.err += bank.value().lines;

  ImportPlan plan = PlanImport(bank.value().loaded.bank, std::move(table).value(), file);
  result.err += FormatFindings(plan.findings);
  if (HasErrors(plan.findings)) return Ended(std::move(result), "pelbank: nothing is imported\n");
  if (!writing && !request.dryRun)
    return Ended(std::move(result), "pelbank: the data bank in " + place.directoryForMessages() +
                                        " cannot be saved: " + UnsavableText(place, hindrance) +
                                        "; nothing is imported\n");
  result.status = 0;
  result.out += DescribeChanges(plan, request.dryRun ? AddedDetail::Stored : AddedDetail::NameOnly);
  if (std::string end = NothingSaved(plan, request.dryRun); !end.empty()) {
    result.out += end;
    return result;
  }
  return SaveImport(place, plan, prefix, std::move(result));
}

}  // namespace peltori::pelbank
