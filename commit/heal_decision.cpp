#include "commit/heal_decision.h"

#include <algorithm>

namespace peltori {

namespace {

// Whether `seen` is the file the record describes by `facts` (absent, or
// these contents).
bool Matches(const SeenFile& seen, const FileFacts& facts) {
  if (!facts) return seen.kind == SeenFile::Kind::Absent;
  return seen.kind == SeenFile::Kind::Present && seen.contents == *facts;
}

bool Exists(const SeenFile& seen) { return seen.kind != SeenFile::Kind::Absent; }

bool Trusted(const SeenBank& bank, std::uint32_t owner) {
  return std::find(bank.trustedOwners.begin(), bank.trustedOwners.end(), owner) !=
         bank.trustedOwners.end();
}

// Whether `file` is the real PELNAM itself, by its device and inode.
bool IsNameFile(const SeenFile& file, const SeenBank& bank) {
  return file.kind == SeenFile::Kind::Present && bank.name.kind == SeenFile::Kind::Present &&
         file.inode != 0 && file.device == bank.name.device && file.inode == bank.name.inode;
}

// The remove test of a file the record names: `holds` is what step 2 says
// it holds (nothing with step 1 alone).
bool Removable(const SeenFile& file, const ParsedRecord& record, const FileFacts& holds,
               const SeenBank& bank, bool secondName) {
  if (file.kind != SeenFile::Kind::Present || !file.plain) return false;
  if (secondName && IsNameFile(file, bank)) return true;
  if (record.state == RecordState::Step1Whole) return Trusted(bank, file.owner);
  return holds && Matches(file, holds);
}

// Whether PELDAT's temporary, as a file, may be put in place: a regular
// file, not a link, of one link, owned by the record's owner or by the
// owner of the real PELDAT. (Its contents are judged apart.)
bool OwnTemporary(const SeenFile& file, const SeenBank& bank) {
  return file.kind == SeenFile::Kind::Present && file.plain && file.links == 1 &&
         (file.owner == bank.recordOwner ||
          (bank.value.kind == SeenFile::Kind::Present && file.owner == bank.value.owner));
}

// The files the record names that may be removed, in the order they are
// removed, and the record after them.
std::vector<SaveFile> Removals(const ParsedRecord& record, const SeenBank& seen,
                               bool valueTemporaryMoved) {
  const SavePlan& plan = record.plan;
  const SaveContents& contents = record.contents;
  std::vector<SaveFile> removals;
  if (Removable(seen.nameTemporary, record, contents.newNameFile, seen, false))
    removals.push_back(SaveFile::NameTemporary);
  if (plan.valueTemporary && !valueTemporaryMoved &&
      Removable(seen.valueTemporary, record, contents.newValueFile, seen, false))
    removals.push_back(SaveFile::ValueTemporary);
  if (plan.secondName && Removable(seen.secondName, record, contents.oldNameFile, seen, true))
    removals.push_back(SaveFile::SecondName);
  removals.push_back(SaveFile::Record);
  return removals;
}

HealPlan CannotPutRight(BankFile file) {
  HealPlan plan;
  plan.verdict = HealVerdict::CannotPutRight;
  plan.changedFile = file;
  return plan;
}

HealPlan Undo(const ParsedRecord& record, const SeenBank& seen) {
  return {HealVerdict::Undo, false, Removals(record, seen, false)};
}

}  // namespace

HealPlan DecideHealing(const ParsedRecord& record, const SeenBank& seen) {
  switch (record.state) {
    case RecordState::NotARecord: return {};
    case RecordState::Torn: return {HealVerdict::RemoveRecord, false, {SaveFile::Record}};
    case RecordState::Step1Whole:
    case RecordState::Step2Whole: break;
  }
  const SavePlan& plan = record.plan;
  // A record made for other real files is no record of this bank.
  if (plan.nameFile != seen.nameFile || plan.valueFile != seen.valueFile) return {};
  if (record.state == RecordState::Step1Whole) return Undo(record, seen);

  const SaveContents& contents = record.contents;
  bool nameOld = Matches(seen.name, contents.oldNameFile);
  bool nameNew = Matches(seen.name, contents.newNameFile);
  bool valueOld = Matches(seen.value, contents.oldValueFile);
  // A save of 0 materials makes no PELDAT: whatever PELDAT holds is that
  // save's, which never touches it.
  bool valueHoldsNew = contents.newValueFile && Matches(seen.value, contents.newValueFile);
  bool valueNew = !contents.newValueFile || valueHoldsNew;
  bool temporaryNew = plan.valueTemporary && contents.newValueFile &&
                      Matches(seen.valueTemporary, contents.newValueFile);
  bool moveTemporary = !valueNew && valueOld && temporaryNew;

  bool canComplete = nameNew && (valueNew || moveTemporary);
  bool canUndo = nameOld && valueOld;
  if (canComplete && canUndo) {
    // The bank is both the old and the new one; the first rename tells
    // which way the save had gone.
    canComplete = !Exists(seen.nameTemporary);
    canUndo = !canComplete;
  }
  // Completing would need PELDAT's temporary, and it is there, but as no
  // file of the save's.
  bool foreign = plan.valueTemporary && Exists(seen.valueTemporary) &&
                 !OwnTemporary(seen.valueTemporary, seen);
  if (nameNew && !valueNew && valueOld && foreign && !(canUndo && !canComplete)) {
    HealPlan refused = CannotPutRight(BankFile::Values);
    refused.foreignFile = *plan.valueTemporary;
    refused.foreignInValueDirectory = true;
    return refused;
  }
  if (canComplete) {
    // Nothing to rename and no PELDAT temporary left: the save's last
    // rename was done, only its second name or record was not removed.
    bool done = !moveTemporary && !(plan.valueTemporary && Exists(seen.valueTemporary));
    return {done ? HealVerdict::RemoveLeftovers : HealVerdict::Complete, moveTemporary,
            Removals(record, seen, moveTemporary)};
  }
  if (canUndo) return Undo(record, seen);
  // Both bank files, there and readable, hold neither contents: a later
  // save or edit of both overtook the record.
  if (seen.name.kind == SeenFile::Kind::Present && seen.value.kind == SeenFile::Kind::Present &&
      !nameOld && !nameNew && !valueOld && !valueNew)
    return {HealVerdict::RemoveStale, false, Removals(record, seen, false)};
  // The file to name: PELNAM when it holds neither contents, or the old
  // names beside the new values (the save renames PELNAM first, so PELNAM
  // went back since); PELDAT when the names are right and it is not.
  if (!nameOld && !nameNew) return CannotPutRight(BankFile::Names);
  if (nameOld && !nameNew && valueHoldsNew) return CannotPutRight(BankFile::Names);
  return CannotPutRight(BankFile::Values);
}

}  // namespace peltori
