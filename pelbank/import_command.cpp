// pelbank import [--format csv|fds|cfast] [--dry-run] [--delimiter ,|;] FILE [DIR]: the CSV
// table (import.h) or the model's MATL groups (namelist_import.h) read and
// checked, then the bank loaded, the changes described on standard
// output, and the bank saved as peltori's Exit saves it. Nothing is written when anything is
// wrong, when nothing changes, or on a dry run.
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include "bank/bank_files.h"
#include "bank/bank_lock.h"
#include "bank/signal_guard.h"
#include "pelbank/command_support.h"
#include "pelbank/commands.h"
#include "pelbank/import.h"
#include "pelbank/namelist_arguments.h"
#include "pelbank/namelist_import.h"
#include "recio/failure_report.h"
#include "recio/message_text.h"
#include "recio/write_all.h"

namespace peltori::pelbank {

namespace {

// The table's file ("-": standard input) for reading, or -1 with the
// reason added to `err`.
int OpenTable(const std::string& path, std::string& err) {
  if (path == "-") return STDIN_FILENO;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    err += "pelbank: cannot open " + EscapedText(path) + ": " + std::strerror(errno) + "\n";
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
// the healing of an interrupted save. False, with the message added to
// `err`, when the import must not go on.
bool BeginWriting(BankLock& lock, const BankPlace& place, const std::string& prefix,
                  std::string& err) {
  const std::string directory = place.directoryForMessages();
  BankLock::Result taken = lock.take();
  if (taken.outcome == BankLock::Outcome::InUse) {
    err += "pelbank: " + directory + ": the data bank is in use by another run" +
           HolderText(taken.holder) + "; nothing is imported\n";
    return false;
  }
  if (taken.outcome == BankLock::Outcome::Refused) {
    err += "pelbank: cannot lock the data bank in " + directory + ": " +
           LockProblemText(place, taken.problem) + "; nothing is imported\n";
    return false;
  }
  if (taken.outcome == BankLock::Outcome::NoLocks) err += NoLocksWarning("pelbank", place.names());
  HealReport healed;
  IoStatus s = lock.heal(healed);
  if (!s.ok()) {
    err += "pelbank: " + prefix + s.file +
           ": an interrupted save could not be put right: " + std::string(FailureText(s.kind)) +
           "; nothing is imported\n";
    return false;
  }
  if (healed.outcome == HealOutcome::CannotPutRight) {
    err += "pelbank: an interrupted save in " + directory +
           " cannot be put right: " + healed.changedFile +
           " was changed since; nothing is imported\n";
    return false;
  }
  if (healed.outcome == HealOutcome::Completed)
    err += "pelbank: " + directory + ": an interrupted save was completed\n";
  if (healed.outcome == HealOutcome::Undone)
    err += "pelbank: " + directory + ": an interrupted save was undone\n";
  return true;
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

}  // namespace

CommandResult RunImport(const ImportRequest& request) {
  // The summary is written after the save: a reader of standard output that
  // has gone must not end the process between a save done and its report,
  // which then tells that the bank was saved.
  std::signal(SIGPIPE, SIG_IGN);
  CommandResult result;
  result.status = ExitFailed;
  const std::string& path = request.table;
  TableFile tableFile{OpenTable(path, result.err)};
  if (tableFile.fd < 0) return result;
  const std::string file = path == "-" ? "<stdin>" : EscapedText(path);  // as messages name it
  // The whole table is read before the bank: the bank is loaded and saved
  // in one go, however slowly the table comes.
  ImportTable table;
  int readErrno = 0;
  if (std::optional<FireModel> model = NamelistModel(request.format)) {
    NamelistReader reader(ReadFrom(tableFile.fd));
    table = ReadNamelistTable(reader, *model, file);
    readErrno = reader.readErrno();
  } else {
    CsvReader reader(ReadFrom(tableFile.fd), request.delimiter);
    table = ReadImportTable(reader, file, request.delimiter);
    readErrno = reader.readErrno();
  }
  if (readErrno != 0) {
    result.err +=
        "pelbank: cannot read " + EscapedText(path) + ": " + std::strerror(readErrno) + "\n";
    return result;
  }
  if (std::optional<std::string> problem = DirectoryProblem(request.directory)) {
    result.err += *problem;
    return result;
  }
  std::string prefix = FilePrefix(request.directory);

  BankFileNames names;
  names.directory = BankDirectory(request.directory);
  const BankPlace place(names);
  // A dry run writes nothing: a reader, as check and export, that takes no
  // lock and heals nothing.
  BankLock lock(place);
  if (!request.dryRun && !BeginWriting(lock, place, prefix, result.err)) return result;
  LoadedBank loaded;
  if (!LoadBank(loaded, place)) {
    result.err += BeingSaved;
    return result;
  }
  std::vector<Finding> findings = BankFindings(loaded, prefix);
  long line = 0, column = 0;
  if (FirstUnloadedMaterial(loaded, line, column)) {
    findings.push_back({Severity::Error, prefix + NameFileName(), line, column,
                        "the bank holds materials that peltori does not load, and a save "
                        "would lose them: nothing is imported"});
  }
  result.err += FormatFindings(findings);
  if (HasErrors(findings)) return result;

  ImportPlan plan = PlanImport(loaded.bank, std::move(table), file);
  result.err += FormatFindings(plan.findings);
  if (HasErrors(plan.findings)) {
    result.err += "pelbank: nothing is imported\n";
    return result;
  }
  result.status = 0;
  result.out += DescribeChanges(plan, request.dryRun ? AddedDetail::Stored : AddedDetail::NameOnly);
  bool changes = std::any_of(plan.changes.begin(), plan.changes.end(),
                             [](const ImportChange& c) { return c.kind != ChangeKind::Unchanged; });
  if (!changes) {
    result.out += plan.rowCount == 0 ? "nothing to import\n" : "nothing changes\n";
    return result;
  }
  if (request.dryRun) {
    result.out += "dry run: " + NameFileName() + " and " + ValueFileName() + " are not written\n";
    return result;
  }
  InstallSignalGuard(EndImportAfterSignal);  // from the save on: peltori's own guard
  Unit unit{Unit::BankUnitNumber};
  SaveWarnings warnings;
  IoStatus saved = SaveDataBank(unit, place, plan.result, &warnings);
  if (!saved.ok()) {
    result.out.clear();  // the changes described were not made
    std::string where = prefix + (saved.file.empty() ? NameFileName() : saved.file);
    result.err +=
        "pelbank: " + where + ": the save failed: " + std::string(FailureText(saved.kind)) + "\n";
    result.status = ExitFailed;
    return result;
  }
  result.saved = true;
  result.out += "saved " + NameFileName() + " and " + ValueFileName() + ": " +
                std::to_string(plan.result.count) + " materials\n";
  if (warnings.directoryNotFlushed) result.err += DirectoryNotFlushedWarning("pelbank");
  return result;
}

}  // namespace peltori::pelbank
