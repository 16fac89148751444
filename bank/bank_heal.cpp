#include "bank/bank_heal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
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
  // A listing or a look at a file failed (other than by its absence): what
  // healing would do cannot be known, and it does nothing.
  bool unsure = false;
};

// Whether this user may remove the file `st` from the directory `dir`: in a
// directory with the sticky bit (a shared one, mode 1777) only the file's
// owner, the directory's or root may. Another user's file there is no file
// of this user's save, and never stops this run.
bool removable(const struct stat& dir, const struct stat& st) {
  uid_t self = ::geteuid();
  return !(dir.st_mode & S_ISVTX) || self == 0 || st.st_uid == self || dir.st_uid == self;
}

// Adds the leftovers of `files` of the bank that stand in the directory
// of the first of them. A directory that cannot be listed at all (one held
// for searching only) holds no leftover that this run could find.
void scan(std::initializer_list<std::pair<const BankPlace::File*, bool>> files, Bank& bank) {
  FileSystem& system = bank.place.files();
  const BankPlace::File& first = *files.begin()->first;
  std::vector<std::string> entries;
  struct stat dir {};
  if (first.directory < 0 || !first.readable) return;
  if (system.list(first.directory, entries) != 0 || system.statOf(first.directory, dir) != 0) {
    bank.unsure = true;
    return;
  }
  for (const std::string& entry : entries) {
    for (const auto& [file, nameFile] : files) {
      std::string id;
      SaveFileNames::Kind kind;
      if (!SaveFileNames::Parse(entry, file->name, id, kind)) continue;
      struct stat st {};
      if (system.statAt(first.directory, entry.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) {
        bank.unsure |= errno != ENOENT;
        continue;
      }
      if (!removable(dir, st)) continue;
      Leftovers& found = bank.saves[id];
      if (kind == SaveFileNames::Kind::Temporary)
        (nameFile ? found.nameTemporary : found.valueTemporary) = true;
      else if (nameFile)
        found.secondName = true;  // the value file never gets a second name
    }
  }
}

Bank findLeftovers(const BankPlace& place) {
  Bank bank{place, {}};
  if (place.oneDirectory()) {
    scan({{&place.nameFile(), true}, {&place.valueFile(), false}}, bank);
  } else {
    scan({{&place.nameFile(), true}}, bank);
    scan({{&place.valueFile(), false}}, bank);
  }
  return bank;
}

// Whether the file `name` exists in the directory of `file`; a look that
// fails for another reason than its absence makes the bank unsure.
bool statOf(const Bank& bank, const BankPlace::File& file, const std::string& name, struct stat& st,
            bool& unsure) {
  if (file.directory < 0) return false;
  if (bank.place.files().statAt(file.directory, name.c_str(), st, 0) == 0) return true;
  unsure |= errno != ENOENT;
  return false;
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

enum class Step { Nothing, Forward, Undo, DropSecondName, RestoreSecondName, Unsure };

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
  bool unsure = false;
  bool nameExists = statOf(bank, names, names.name, name, unsure);
  bool valueExists = statOf(bank, values, values.name, value, unsure);
  bool secondExists = found.secondName && statOf(bank, names, d.secondName, second, unsure);
  bool valueTemporaryExists =
      found.valueTemporary && statOf(bank, values, d.valueTemporary, valueTemporary, unsure);
  if (unsure) {
    d.step = Step::Unsure;
    return d;
  }
  bool secondIsName =
      secondExists && nameExists && second.st_dev == name.st_dev && second.st_ino == name.st_ino;
  if (found.nameTemporary || secondIsName) {
    d.step = Step::Undo;  // the first rename was not made
  } else if (found.valueTemporary) {
    bool whole =
        nameExists && valueTemporaryExists && oneSave(name.st_size, valueTemporary.st_size);
    d.step = whole ? Step::Forward : Step::Undo;
  } else if (found.secondName) {
    // Both renames were made, or a failed second rename could not rename
    // the old name file back: then the new name file stands beside the old
    // value file, and only the second name holds the old names.
    bool mixed = nameExists && valueExists && !oneSave(name.st_size, value.st_size) &&
                 secondExists && oneSave(second.st_size, value.st_size);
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
    case Step::Unsure: return failedOn(names);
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
  if (bank.unsure) return failedOn(place.nameFile());
  for (const auto& [id, found] : bank.saves) {
    Decision d = decide(bank, id, found);
    IoStatus s = apply(bank, d);
    if (!s.ok()) return s;
    outcome = stronger(outcome, outcomeOf(d.step));
  }
  return IoStatus::success();
}

}  // namespace peltori
