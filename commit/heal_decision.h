// What healing does with one save's record, decided from the record and
// what is seen of the files now, and from nothing else (no name form, no
// size rule: those are record_trust.h's, before a record comes here).
// Pure: it reads and changes no file.
//
// The files are judged where the bank is now, by their contents: the
// directories' identity that the record gives is not compared, so a
// directory copied or restored after a crash heals like the original. A
// record whose real file names are not the bank's now is no record of it.
// By the record's state:
// - NotARecord: left alone (no save wrote it);
// - Torn: no other file of the save can exist yet: the record is removed;
// - Step1Whole: the renames never began: the files the record names that
//   may be removed are, then the record (undone);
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
//   - both files hold neither (a later save or edit of both overtook the
//     record): the files it names that may be removed are, then the
//     record, without a notice; the bank stays as it is;
//   - any other state (a bank file changed since, old names beside new
//     values): nothing is changed and the record is kept.
// What healing may do to a file the record names, by its role:
// - put in place (PELDAT's temporary, when completing): only a regular
//   file, not a link, of one link, owned by the record's owner or by the
//   owner of the real PELDAT, holding the new PELDAT; where completing
//   needs one that fails this, nothing is changed and the save cannot be
//   put right (`foreignFile` names it);
// - remove (PELNAM's temporary, PELDAT's temporary when it is not put in
//   place, the second name): only a regular file, not a link, holding what
//   step 2 says of it (the temporaries: the new files; the second name: the
//   old PELNAM, or the real PELNAM itself by its device and inode), or,
//   with step 1 alone, one of a trusted owner. One that fails this is left
//   alone.
// Every plan ends with the record's removal, so healing stopped halfway is
// healed again from the same record to the same end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commit/save_record.h"
#include "place/bank_file_names.h"

namespace peltori {

// What is seen of one file now.
struct SeenFile {
  enum class Kind { Absent, Present, Unreadable };
  Kind kind = Kind::Absent;
  FileContents contents;  // when Present

  // What its role tests look at (the defaults: a plain file of root's).
  bool plain = true;  // a regular file, looked at without following a link
  std::uint64_t links = 1;
  std::uint32_t owner = 0;
  std::uint64_t device = 0;  // its identity (0 0: not known)
  std::uint64_t inode = 0;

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
  std::uint32_t recordOwner = 0;                // the owner of the record file
  std::vector<std::uint32_t> trustedOwners{0};  // record_trust.h's TrustedOwners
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
  RemoveStale,      // a record overtaken since: its files and it removed, no notice
};

struct HealPlan {
  HealVerdict verdict = HealVerdict::LeaveAlone;
  // First, before any removal: PELDAT's temporary renamed over PELDAT.
  bool renameValueTemporary = false;
  // Then these, in this order; the record is always last.
  std::vector<SaveFile> removals;
  BankFile changedFile = BankFile::Names;  // for CannotPutRight
  // For CannotPutRight: the bare name of a file completing needs that is
  // not the save's own, and whether it is in PELDAT's directory.
  std::string foreignFile;
  bool foreignInValueDirectory = false;

  bool operator==(const HealPlan&) const = default;
};

HealPlan DecideHealing(const ParsedRecord& record, const SeenBank& seen);

}  // namespace peltori
