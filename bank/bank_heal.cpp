#include "bank/bank_heal.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <map>
#include <string>

#include "bank/atomic_replace.h"
#include "bank/bank_paths.h"

namespace peltori {

namespace {

// The leftovers of one save, by its id.
struct Leftovers {
  bool nameTemporary = false;
  bool valueTemporary = false;
  bool secondName = false;
};

struct Bank {
  std::string namePath;   // the real PELNAM
  std::string valuePath;  // the real PELDAT
  std::string nameFile;   // their names in reports
  std::string valueFile;
  std::map<std::string, Leftovers> saves;
};

// Adds the leftovers in `directory` of the target named `base`.
void scan(const std::string& directory, const std::string& base, bool nameFile, Bank& bank) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string id;
    SaveFileNames::Kind kind;
    if (!SaveFileNames::Parse(entry->d_name, base, id, kind)) continue;
    Leftovers& found = bank.saves[id];
    if (kind == SaveFileNames::Kind::Temporary)
      (nameFile ? found.nameTemporary : found.valueTemporary) = true;
    else if (nameFile)
      found.secondName = true;  // the value file never gets a second name
  }
  ::closedir(dir);
}

Bank findLeftovers(const BankFileNames& names) {
  Bank bank;
  bank.nameFile = std::string(UnitFileName(names.nameFile.view()));
  bank.valueFile = std::string(UnitFileName(names.valueFile.view()));
  bank.namePath = ResolvedPath(PathInDirectory(names.directory, bank.nameFile));
  bank.valuePath = ResolvedPath(PathInDirectory(names.directory, bank.valueFile));
  scan(DirectoryOf(bank.namePath), BaseNameOf(bank.namePath), true, bank);
  scan(DirectoryOf(bank.valuePath), BaseNameOf(bank.valuePath), false, bank);
  return bank;
}

bool statOf(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

// Whether a name file and a value file of these sizes are one save's: the
// save writes 100 bytes a material and the terminator's 25 into the one
// and 402 bytes a material into the other. A name file of no material
// leaves the value file as it was.
bool oneSave(off_t nameSize, off_t valueSize) {
  if (nameSize < 25 || (nameSize - 25) % 100 != 0) return false;
  off_t materials = (nameSize - 25) / 100;
  return materials == 0 || valueSize == materials * 402;
}

enum class Step { Nothing, Forward, Undo, DropSecondName, RestoreSecondName };

struct Decision {
  Step step = Step::Nothing;
  std::string nameTemporary, valueTemporary, secondName;
};

Decision decide(const Bank& bank, const std::string& id, const Leftovers& found) {
  Decision d;
  d.nameTemporary = SaveFileNames::Temporary(bank.namePath, id);
  d.valueTemporary = SaveFileNames::Temporary(bank.valuePath, id);
  d.secondName = SaveFileNames::SecondName(bank.namePath, id);
  struct stat name {
  }, second{}, value{}, valueTemporary{};
  bool nameExists = statOf(bank.namePath, name);
  bool valueExists = statOf(bank.valuePath, value);
  bool secondIsName = found.secondName && nameExists && statOf(d.secondName, second) &&
                      second.st_dev == name.st_dev && second.st_ino == name.st_ino;
  if (found.nameTemporary || secondIsName) {
    d.step = Step::Undo;  // the first rename was not made
  } else if (found.valueTemporary) {
    bool whole = nameExists && statOf(d.valueTemporary, valueTemporary) &&
                 oneSave(name.st_size, valueTemporary.st_size);
    d.step = whole ? Step::Forward : Step::Undo;
  } else if (found.secondName) {
    // Both renames were made, or a failed second rename could not rename
    // the old name file back: then the new name file stands beside the old
    // value file, and only the second name holds the old names.
    bool mixed = nameExists && valueExists && !oneSave(name.st_size, value.st_size) &&
                 statOf(d.secondName, second) && oneSave(second.st_size, value.st_size);
    d.step = mixed ? Step::RestoreSecondName : Step::DropSecondName;
  }
  return d;
}

HealOutcome outcomeOf(Step step) {
  switch (step) {
    case Step::Forward: return HealOutcome::Completed;
    case Step::Undo:
    case Step::RestoreSecondName: return HealOutcome::Undone;
    default: return HealOutcome::Nothing;
  }
}

IoStatus failedOn(const std::string& file) {
  IoStatus s;
  s.kind = IoFailure::CannotReplace;
  s.file = file;
  s.unit = Unit::BankUnitNumber;
  return s;
}

bool removed(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

IoStatus apply(const Bank& bank, const Decision& d) {
  const std::string nameDirectory = DirectoryOf(bank.namePath);
  const std::string valueDirectory = DirectoryOf(bank.valuePath);
  switch (d.step) {
    case Step::Nothing: return IoStatus::success();
    case Step::Forward:
      if (::rename(d.valueTemporary.c_str(), bank.valuePath.c_str()) != 0)
        return failedOn(bank.valueFile);
      SyncDirectory(valueDirectory);  // the bank is whole before the rest goes
      if (!removed(d.secondName)) return failedOn(bank.nameFile);
      break;
    case Step::Undo:
      // Last to first, as the save itself removes them.
      if (!removed(d.valueTemporary)) return failedOn(bank.valueFile);
      if (!removed(d.nameTemporary) || !removed(d.secondName)) return failedOn(bank.nameFile);
      break;
    case Step::DropSecondName:
      if (!removed(d.secondName)) return failedOn(bank.nameFile);
      break;
    case Step::RestoreSecondName:
      if (::rename(d.secondName.c_str(), bank.namePath.c_str()) != 0)
        return failedOn(bank.nameFile);
      break;
  }
  SyncDirectory(nameDirectory);
  if (valueDirectory != nameDirectory) SyncDirectory(valueDirectory);
  return IoStatus::success();
}

HealOutcome stronger(HealOutcome a, HealOutcome b) {
  if (a == HealOutcome::Completed || b == HealOutcome::Completed) return HealOutcome::Completed;
  if (a == HealOutcome::Undone || b == HealOutcome::Undone) return HealOutcome::Undone;
  return HealOutcome::Nothing;
}

}  // namespace

bool SaveFilesBeside(const BankFileNames& names) { return !findLeftovers(names).saves.empty(); }

HealOutcome FindInterruptedSave(const BankFileNames& names) {
  Bank bank = findLeftovers(names);
  HealOutcome outcome = HealOutcome::Nothing;
  for (const auto& [id, found] : bank.saves)
    outcome = stronger(outcome, outcomeOf(decide(bank, id, found).step));
  return outcome;
}

IoStatus HealInterruptedSave(const BankFileNames& names, HealOutcome& outcome) {
  outcome = HealOutcome::Nothing;
  Bank bank = findLeftovers(names);
  for (const auto& [id, found] : bank.saves) {
    Decision d = decide(bank, id, found);
    IoStatus s = apply(bank, d);
    if (!s.ok()) return s;
    outcome = stronger(outcome, outcomeOf(d.step));
  }
  return IoStatus::success();
}

}  // namespace peltori
