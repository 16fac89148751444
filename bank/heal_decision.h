// What healing does with one save's record, decided from the record and
// what is seen of the files now, and from nothing else (no name form, no
// size rule). Pure: it reads and changes no file.
//
// A file is put in place only if its contents match the record; a file is
// removed only if the record names it. By the record's state:
// - NotARecord: left alone (no save wrote it);
// - Torn: no other file of the save can exist yet: the record is removed;
// - Step1Whole: the renames never began: the files the record names that
//   exist are removed, then the record (undone);
// - Step2Whole: compared by size and checksum,
//   - PELNAM holds the new contents and PELDAT the new ones, or the old
//     ones with PELDAT's temporary holding the new: the temporary is
//     renamed into place when PELDAT is not yet new, the rest removed
//     (completed);
//   - both files hold the old contents: as undone;
//   - when both hold (the save changed nothing of one file), the save is
//     completed once its first rename is done (PELNAM's temporary gone),
//     else undone;
//   - a completion with nothing to rename (both files new, no PELDAT
//     temporary left: a save whose last rename was done, but whose second
//     name or record was not removed) removes what is left, with no
//     notice: no save was interrupted that the user would miss;
//   - any other state (a bank file changed since, old names beside new
//     values): nothing is changed and the record is kept.
// A record made for another place (a directory, by its inode number, or a
// real file name that is not the bank's now: a link pointed elsewhere, a
// copied directory) changes nothing either, once step 1 is whole.
// Every plan ends with the record's removal, so healing stopped halfway is
// healed again from the same record to the same end.
#pragma once

#include <string>
#include <vector>

#include "bank/bank_file_names.h"
#include "bank/save_record.h"

namespace peltori {

// What is seen of one file now.
struct SeenFile {
  enum class Kind { Absent, Present, Unreadable };
  Kind kind = Kind::Absent;
  FileContents contents;  // when Present

  static SeenFile absent() { return {}; }
  static SeenFile holding(FileContents contents) { return {Kind::Present, contents}; }
  // A file that exists but cannot be read: it matches no contents.
  static SeenFile unreadable() { return {Kind::Unreadable, {}}; }
};

// The bank as it is now: where its real files are, and what is seen of
// them and of the files the record names (any a record names as "none" is
// not looked at).
struct SeenBank {
  DirectoryIdentity nameDirectory;
  DirectoryIdentity valueDirectory;
  std::string nameFile;  // the bare name of the real PELNAM
  std::string valueFile;
  SeenFile name;
  SeenFile value;
  SeenFile nameTemporary;
  SeenFile valueTemporary;
  SeenFile secondName;
};

// A file of the save that healing removes.
enum class SaveFile { NameTemporary, ValueTemporary, SecondName, Record };

enum class HealVerdict {
  LeaveAlone,       // no record of a save: nothing to do
  RemoveRecord,     // a torn record, removed without a notice
  Undo,             // " An interrupted save was undone."
  Complete,         // " An interrupted save was completed."
  CannotPutRight,   // nothing is changed; the run ends naming `changedFile`
  RemoveLeftovers,  // a save that was done: its second name and record removed, no notice
};

struct HealPlan {
  HealVerdict verdict = HealVerdict::LeaveAlone;
  // First, before any removal: PELDAT's temporary renamed over PELDAT.
  bool renameValueTemporary = false;
  // Then these, in this order; the record is always last.
  std::vector<SaveFile> removals;
  BankFile changedFile = BankFile::Names;  // for CannotPutRight

  bool operator==(const HealPlan&) const = default;
};

HealPlan DecideHealing(const ParsedRecord& record, const SeenBank& seen);

}  // namespace peltori
