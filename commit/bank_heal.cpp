#include "commit/bank_heal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "commit/heal_decision.h"
#include "commit/record_trust.h"
#include "commit/save_record.h"
#include "commit/save_record_file.h"
#include "commit/save_strays.h"
#include "recio/file_paths.h"
#include "recio/message_text.h"

namespace peltori {

namespace {

DirectoryIdentity IdentityOf(const BankPlace::File& file) {
  return {static_cast<std::uint64_t>(file.device), static_cast<std::uint64_t>(file.inode)};
}

struct Listing {
  bool listed = false;
  bool failed = false;                  // a listing, or the reading of a record, that failed
  int error = 0;                        // the errno of the call that failed
  std::string unreadableRecord;         // the first record that could not be read
  std::vector<std::string> names;       // of the name file's directory
  std::vector<std::string> valueNames;  // of the value file's, when another
  std::vector<FoundRecord> records;     // every "<PELNAM>.*.save", judged (record_trust.h)
};

Listing ListBank(const BankPlace& place) {
  Listing listing;
  const BankPlace::File& names = place.nameFile();
  const BankPlace::File& values = place.valueFile();
  FileSystem& files = place.files();
  if (names.directory < 0 || !names.readable) return listing;
  if (files.list(names.directory, listing.names) != 0) {
    listing.failed = true;
    listing.error = errno;
    return listing;
  }
  listing.listed = true;
  if (!place.oneDirectory() && values.directory >= 0 && values.readable)
    files.list(values.directory, listing.valueNames);
  std::sort(listing.names.begin(), listing.names.end());
  const std::string prefix = names.name + ".";
  const std::vector<std::uint32_t> trusted = TrustedOwners(place);
  for (const std::string& entry : listing.names) {
    if (entry.size() <= prefix.size() + 5 || entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - 5, 5, ".save") != 0)
      continue;
    const bool failedBefore = listing.failed;
    FoundRecord found = ReadRecordFile(place, entry, trusted, listing.failed);
    if (listing.failed && !failedBefore) {
      // A record that could not be read may be a save's: what it says is
      // not known.
      listing.error = errno;
      listing.unreadableRecord = entry;
    }
    if (found.rejection == RecordRejection::Gone) continue;
    listing.records.push_back(std::move(found));
  }
  return listing;
}

// `failed` is set when a look at a file failed: what it holds is not known.
SeenBank SeenBankNow(const BankPlace& place, const FoundRecord& found, bool& failed) {
  const BankPlace::File& names = place.nameFile();
  const BankPlace::File& values = place.valueFile();
  const SavePlan& plan = found.record.plan;
  const SaveContents& contents = found.record.contents;
  // Only a size the record gives is worth a checksum.
  std::vector<std::uint64_t> sizes;
  for (const FileFacts& facts :
       {contents.oldNameFile, contents.newNameFile, contents.oldValueFile, contents.newValueFile})
    if (facts) sizes.push_back(facts->size);
  SeenBank bank;
  bank.nameDirectory = IdentityOf(names);
  bank.valueDirectory = IdentityOf(values);
  bank.nameFile = names.name;
  bank.valueFile = values.name;
  bank.name = LookAtFile(place, names, names.name, true, &sizes, failed);
  bank.value = LookAtFile(place, values, values.name, true, &sizes, failed);
  if (!plan.nameTemporary.empty())
    bank.nameTemporary = LookAtFile(place, names, plan.nameTemporary, false, &sizes, failed);
  if (plan.valueTemporary)
    bank.valueTemporary = LookAtFile(place, values, *plan.valueTemporary, false, &sizes, failed);
  if (plan.secondName)
    bank.secondName = LookAtFile(place, names, *plan.secondName, false, &sizes, failed);
  bank.recordOwner = found.owner;
  bank.trustedOwners = TrustedOwners(place);
  return bank;
}

// `error`: the errno of the call that failed.
IoStatus FailedOn(const BankPlace::File& file, int error) {
  IoStatus s;
  s.kind = IoFailure::CannotReplace;
  s.file = file.report;
  s.unit = Unit::BankUnitNumber;
  s.error = error;
  return s;
}

bool Removed(const BankPlace& place, const BankPlace::File& where, const std::string& name) {
  return place.files().unlinkAt(where.directory, name.c_str()) == 0 || errno == ENOENT;
}

// Carries out `plan` for the record `found`.
IoStatus Apply(const BankPlace& place, const FoundRecord& found, const HealPlan& plan) {
  const BankPlace::File& names = place.nameFile();
  const BankPlace::File& values = place.valueFile();
  const SavePlan& save = found.record.plan;
  FileSystem& files = place.files();
  if (plan.renameValueTemporary) {
    if (!save.valueTemporary || files.renameAt(values.directory, save.valueTemporary->c_str(),
                                               values.directory, values.name.c_str()) != 0)
      return FailedOn(values, errno);
    FlushDirectory(place, values);  // the bank is whole before the rest goes
  }
  for (SaveFile file : plan.removals) {
    switch (file) {
      case SaveFile::NameTemporary:
        if (!Removed(place, names, save.nameTemporary)) return FailedOn(names, errno);
        break;
      case SaveFile::ValueTemporary:
        if (save.valueTemporary && !Removed(place, values, *save.valueTemporary))
          return FailedOn(values, errno);
        break;
      case SaveFile::SecondName:
        if (save.secondName && !Removed(place, names, *save.secondName))
          return FailedOn(names, errno);
        break;
      case SaveFile::Record:
        // The record goes last, once the removals before it last.
        if (!place.oneDirectory()) FlushDirectory(place, values);
        FlushDirectory(place, names);
        if (!Removed(place, names, found.name)) return FailedOn(names, errno);
        break;
    }
  }
  FlushDirectory(place, names);
  return IoStatus::success();
}

HealOutcome OutcomeOf(HealVerdict verdict) {
  switch (verdict) {
    case HealVerdict::Complete: return HealOutcome::Completed;
    case HealVerdict::Undo: return HealOutcome::Undone;
    case HealVerdict::CannotPutRight: return HealOutcome::CannotPutRight;
    case HealVerdict::RemoveStale: return HealOutcome::RemovedStale;
    default: return HealOutcome::Nothing;
  }
}

// The stronger of two outcomes, for a report of several records.
void Note(HealReport& report, HealVerdict verdict, const HealPlan& plan, const BankPlace& place,
          const std::string& recordName) {
  HealOutcome outcome = OutcomeOf(verdict);
  if (report.outcome == HealOutcome::CannotPutRight) return;
  if (outcome == HealOutcome::CannotPutRight) {
    report.outcome = outcome;
    report.changedFile =
        plan.changedFile == BankFile::Values ? place.valueFile().report : place.nameFile().report;
    report.recordName = recordName;
    report.foreignFile = plan.foreignFile;
    report.foreignInValueDirectory = plan.foreignInValueDirectory;
  } else if (outcome == HealOutcome::Completed || report.outcome == HealOutcome::Nothing ||
             (report.outcome == HealOutcome::RemovedStale && outcome == HealOutcome::Undone)) {
    if (outcome != HealOutcome::Nothing) report.outcome = outcome;
  }
}

}  // namespace

// A listing that failed may have missed a save's record: it counts as one.
bool SaveFilesBeside(const BankPlace& place) {
  Listing listing = ListBank(place);
  if (listing.failed) return true;
  for (const FoundRecord& found : listing.records)
    if (found.record.state != RecordState::NotARecord) return true;
  return false;
}

bool NameDirectoryListable(const BankPlace& place) {
  const BankPlace::File& names = place.nameFile();
  std::vector<std::string> entries;
  return names.directory >= 0 && names.readable &&
         place.files().list(names.directory, entries) == 0;
}

RecordsSeen LookForRecords(const BankPlace& place) {
  Listing listing = ListBank(place);
  return {listing.listed, listing.unreadableRecord};
}

bool HealedValueFile(const BankPlace& place, std::string& name) {
  for (const FoundRecord& found : ListBank(place).records) {
    bool failed = false;
    HealPlan plan = DecideHealing(found.record, SeenBankNow(place, found, failed));
    if (!failed && plan.verdict == HealVerdict::Complete && plan.renameValueTemporary &&
        found.record.plan.valueTemporary) {
      name = *found.record.plan.valueTemporary;
      return true;
    }
  }
  return false;
}

HealReport FindInterruptedSave(const BankPlace& place) {
  HealReport report;
  for (const FoundRecord& found : ListBank(place).records) {
    bool failed = false;
    HealPlan plan = DecideHealing(found.record, SeenBankNow(place, found, failed));
    Note(report, plan.verdict, plan, place, found.name);
  }
  return report;
}

std::vector<StrayFile> StraysBeside(const BankPlace& place, bool& listable) {
  Listing listing = ListBank(place);
  // A directory that is not there (a link into a missing one) is the
  // load's to tell; one that is there but cannot be listed is this one's.
  listable = listing.listed || place.nameFile().directory < 0;
  std::vector<StrayFile> strays;
  if (!listable) return strays;
  const std::vector<std::string> bases = {place.nameFile().name, place.valueFile().name};
  for (const std::string& name :
       StrayFiles(IdentityOf(place.nameFile()), listing.names, listing.records, bases))
    strays.push_back({name, false});
  if (!place.oneDirectory()) {
    for (const std::string& name : StrayFiles(IdentityOf(place.valueFile()), listing.valueNames,
                                              listing.records, {place.valueFile().name}))
      strays.push_back({name, true});
  }
  return strays;
}

IoStatus HealInterruptedSave(const BankPlace& place, HealReport& report) {
  report = HealReport{};
  Listing listing = ListBank(place);
  if (listing.failed)
    return FailedOn(place.nameFile(), listing.error);  // what is there is not known
  // Every record is judged before any is acted on: one that cannot be put
  // right keeps the whole bank as it is.
  std::vector<HealPlan> plans;
  for (const FoundRecord& found : listing.records) {
    bool failed = false;
    plans.push_back(DecideHealing(found.record, SeenBankNow(place, found, failed)));
    if (failed) return FailedOn(place.nameFile(), errno);  // what is there is not known
    if (plans.back().verdict == HealVerdict::CannotPutRight) {
      Note(report, plans.back().verdict, plans.back(), place, found.name);
      return IoStatus::success();
    }
  }
  for (size_t i = 0; i < plans.size(); ++i) {
    if (plans[i].verdict == HealVerdict::LeaveAlone) continue;
    IoStatus s = Apply(place, listing.records[i], plans[i]);
    if (!s.ok()) return s;
    Note(report, plans[i].verdict, plans[i], place, listing.records[i].name);
  }
  return IoStatus::success();
}

}  // namespace peltori
