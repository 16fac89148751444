#include "bank/heal_decision.h"

namespace peltori {

namespace {

// Whether `seen` is the file the record describes by `facts` (absent, or
// these contents).
bool Matches(const SeenFile& seen, const FileFacts& facts) {
  if (!facts) return seen.kind == SeenFile::Kind::Absent;
  return seen.kind == SeenFile::Kind::Present && seen.contents == *facts;
}

bool Exists(const SeenFile& seen) { return seen.kind != SeenFile::Kind::Absent; }

// The files the record names that exist, in the order they are removed,
// and the record after them.
std::vector<SaveFile> NamedFilesThatExist(const SavePlan& plan, const SeenBank& seen,
                                          bool valueTemporaryMoved) {
  std::vector<SaveFile> removals;
  if (Exists(seen.nameTemporary)) removals.push_back(SaveFile::NameTemporary);
  if (plan.valueTemporary && !valueTemporaryMoved && Exists(seen.valueTemporary))
    removals.push_back(SaveFile::ValueTemporary);
  if (plan.secondName && Exists(seen.secondName)) removals.push_back(SaveFile::SecondName);
  removals.push_back(SaveFile::Record);
  return removals;
}

HealPlan CannotPutRight(BankFile file) {
  HealPlan plan;
  plan.verdict = HealVerdict::CannotPutRight;
  plan.changedFile = file;
  return plan;
}

HealPlan Undo(const SavePlan& plan, const SeenBank& seen) {
  return {HealVerdict::Undo, false, NamedFilesThatExist(plan, seen, false)};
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
  // The files the record names are looked for where the bank is now: a
  // record of another place says nothing of them. Directories are told
  // apart by inode number alone: the device number of some file systems
  // (NFS, overlays) is drawn anew at each mount, so after the reboot that
  // follows a power cut it may differ for the same directory.
  if (plan.nameDirectory.inode != seen.nameDirectory.inode || plan.nameFile != seen.nameFile)
    return CannotPutRight(BankFile::Names);
  if (plan.valueDirectory.inode != seen.valueDirectory.inode || plan.valueFile != seen.valueFile)
    return CannotPutRight(BankFile::Values);
  if (record.state == RecordState::Step1Whole) return Undo(plan, seen);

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
  if (canComplete) {
    bool done = !moveTemporary && !(plan.valueTemporary && Exists(seen.valueTemporary));
    return {done ? HealVerdict::RemoveLeftovers : HealVerdict::Complete, moveTemporary,
            NamedFilesThatExist(plan, seen, moveTemporary)};
  }
  if (canUndo) return Undo(plan, seen);
  // The file to name: PELNAM when it holds neither contents, or the old
  // names beside the new values (the save renames PELNAM first, so PELNAM
  // went back since); PELDAT when the names are right and it is not.
  if (!nameOld && !nameNew) return CannotPutRight(BankFile::Names);
  if (nameOld && !nameNew && valueHoldsNew) return CannotPutRight(BankFile::Names);
  return CannotPutRight(BankFile::Values);
}

}  // namespace peltori
