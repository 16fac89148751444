#include "bank/bank_heal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "bank/save_file_names.h"

namespace peltori {

namespace {

// The leftovers of one save, by its id.
struct Leftovers {
  bool nameTemporary = false;
  bool valueTemporary = false;
  bool secondName = false;
};

struct Bank {
  const BankPlace& place;
  std::map<std::string, Leftovers> saves;
};

// Whether this user may remove the file `st` from the directory `dir`: in a
// directory with the sticky bit (a shared one, mode 1777) only the file's
// owner, the directory's or root may. Another user's file there is no file
// of this user's save, and never stops this run.
bool removable(const struct stat& dir, const struct stat& st) {
  uid_t self = ::geteuid();
  return !(dir.st_mode & S_ISVTX) || self == 0 || st.st_uid == self || dir.st_uid == self;
}

// Adds the leftovers beside `file` of the bank.
void scan(const BankPlace::File& file, bool nameFile, Bank& bank) {
  FileSystem& files = bank.place.files();
  std::vector<std::string> entries;
  struct stat dir {};
  if (file.directory < 0 || files.list(file.directory, entries) != 0 ||
      files.statOf(file.directory, dir) != 0)
    return;
  for (const std::string& entry : entries) {
    std::string id;
    SaveFileNames::Kind kind;
    if (!SaveFileNames::Parse(entry, file.name, id, kind)) continue;
    struct stat st {};
    if (files.statAt(file.directory, entry.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !removable(dir, st))
      continue;
    Leftovers& found = bank.saves[id];
    if (kind == SaveFileNames::Kind::Temporary)
      (nameFile ? found.nameTemporary : found.valueTemporary) = true;
    else if (nameFile)
      found.secondName = true;  // the value file never gets a second name
  }
}

Bank findLeftovers(const BankPlace& place) {
  Bank bank{place, {}};
  scan(place.nameFile(), true, bank);
  scan(place.valueFile(), false, bank);
  return bank;
}

bool statOf(const Bank& bank, const BankPlace::File& file, const std::string& name,
            struct stat& st) {
  return file.directory >= 0 &&
         bank.place.files().statAt(file.directory, name.c_str(), st, 0) == 0;
}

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
  const BankPlace::File& names = bank.place.nameFile();
  const BankPlace::File& values = bank.place.valueFile();
  Decision d;
  d.nameTemporary = SaveFileNames::Temporary(names.name, id);
  d.valueTemporary = SaveFileNames::Temporary(values.name, id);
  d.secondName = SaveFileNames::SecondName(names.name, id);
  struct stat name {
  }, second{}, value{}, valueTemporary{};
  bool nameExists = statOf(bank, names, names.name, name);
  bool valueExists = statOf(bank, values, values.name, value);
  bool secondIsName = found.secondName && nameExists && statOf(bank, names, d.secondName, second) &&
                      second.st_dev == name.st_dev && second.st_ino == name.st_ino;
  if (found.nameTemporary || secondIsName) {
    d.step = Step::Undo;  // the first rename was not made
  } else if (found.valueTemporary) {
    bool whole = nameExists && statOf(bank, values, d.valueTemporary, valueTemporary) &&
                 oneSave(name.st_size, valueTemporary.st_size);
    d.step = whole ? Step::Forward : Step::Undo;
  } else if (found.secondName) {
    // Both renames were made, or a failed second rename could not rename
    // the old name file back: then the new name file stands beside the old
    // value file, and only the second name holds the old names.
    bool mixed = nameExists && valueExists && !oneSave(name.st_size, value.st_size) &&
                 statOf(bank, names, d.secondName, second) &&
                 oneSave(second.st_size, value.st_size);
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

IoStatus failedOn(const BankPlace::File& file) {
  IoStatus s;
  s.kind = IoFailure::CannotReplace;
  s.file = file.report;
  s.unit = Unit::BankUnitNumber;
  return s;
}

bool removed(const Bank& bank, const BankPlace::File& file, const std::string& name) {
  return bank.place.files().unlinkAt(file.directory, name.c_str()) == 0 || errno == ENOENT;
}

bool renamed(const Bank& bank, const BankPlace::File& file, const std::string& from) {
  return bank.place.files().renameAt(file.directory, from.c_str(), file.directory,
                                     file.name.c_str()) == 0;
}

IoStatus apply(const Bank& bank, const Decision& d) {
  const BankPlace& place = bank.place;
  const BankPlace::File& names = place.nameFile();
  const BankPlace::File& values = place.valueFile();
  switch (d.step) {
    case Step::Nothing: return IoStatus::success();
    case Step::Forward:
      if (!renamed(bank, values, d.valueTemporary)) return failedOn(values);
      FlushDirectory(place, values);  // the bank is whole before the rest goes
      if (!removed(bank, names, d.secondName)) return failedOn(names);
      break;
    case Step::Undo:
      // Last to first, as the save itself removes them.
      if (!removed(bank, values, d.valueTemporary)) return failedOn(values);
      if (!removed(bank, names, d.nameTemporary) || !removed(bank, names, d.secondName))
        return failedOn(names);
      break;
    case Step::DropSecondName:
      if (!removed(bank, names, d.secondName)) return failedOn(names);
      break;
    case Step::RestoreSecondName:
      if (!renamed(bank, names, d.secondName)) return failedOn(names);
      break;
  }
  FlushDirectory(place, names);
  if (!place.oneDirectory()) FlushDirectory(place, values);
  return IoStatus::success();
}

HealOutcome stronger(HealOutcome a, HealOutcome b) {
  if (a == HealOutcome::Completed || b == HealOutcome::Completed) return HealOutcome::Completed;
  if (a == HealOutcome::Undone || b == HealOutcome::Undone) return HealOutcome::Undone;
  return HealOutcome::Nothing;
}

}  // namespace

bool SaveFilesBeside(const BankPlace& place) { return !findLeftovers(place).saves.empty(); }

HealOutcome FindInterruptedSave(const BankPlace& place) {
  Bank bank = findLeftovers(place);
  HealOutcome outcome = HealOutcome::Nothing;
  for (const auto& [id, found] : bank.saves)
    outcome = stronger(outcome, outcomeOf(decide(bank, id, found).step));
  return outcome;
}

IoStatus HealInterruptedSave(const BankPlace& place, HealOutcome& outcome) {
  outcome = HealOutcome::Nothing;
  Bank bank = findLeftovers(place);
  for (const auto& [id, found] : bank.saves) {
    Decision d = decide(bank, id, found);
    IoStatus s = apply(bank, d);
    if (!s.ok()) return s;
    outcome = stronger(outcome, outcomeOf(d.step));
  }
  return IoStatus::success();
}

}  // namespace peltori
