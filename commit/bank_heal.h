// Healing at start: a save that died halfway (killed, crashed, cut off by
// a power cut) is put right before the bank is loaded, under the writer's
// lock (BankLock::heal), from the save's own record alone
// ("<PELNAM>.<id>.save", save_record.h), so that the bank is always one
// whole bank, the old one or the new one.
//
// A record is believed only when record_trust.h says so: a regular file of
// one link, of a trusted owner (this run's effective user, root, the owner
// of the real PELNAM), whose every slot holds the form a save writes. Any
// other file named like one is no record: left alone, and pelbank check
// warns of it as of any stray. Without a record nothing is renamed,
// replaced or removed, whatever the names and sizes of the files beside the
// bank. With one, what is done is DecideHealing's (heal_decision.h): from
// the record and what is seen now of the bank files and of the files the
// record names (their contents, kind, links and owner), judged where the
// bank is now, whatever the directories' identity. A file is put in place
// or removed only when it passes the test of its role. A bank file that
// holds neither the old nor the new contents (changed since, by hand or by
// another program), or a file completing needs that is not the save's own,
// changes nothing: the record is kept and the run is to end
// (CannotPutRight, naming the file). Each directory change is flushed to
// disk before the next, and the record is removed last, so a heal cut off
// halfway is healed again from the same record. Every call goes through the
// run's BankPlace.
//
// A directory that cannot be listed (write and search only) cannot be
// searched for a record: nothing is done there, and no save is begun there
// either (SaveDataBank).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "place/bank_file_names.h"
#include "place/bank_place.h"
#include "recio/io_status.h"

namespace peltori {

// RemovedStale: a record that later saves or edits of both files overtook
// was removed, with the files it names that were the save's own; the bank
// is as it was.
enum class HealOutcome { Nothing, Completed, Undone, CannotPutRight, RemovedStale };

struct HealReport {
  HealOutcome outcome = HealOutcome::Nothing;
  std::string changedFile;  // for CannotPutRight: "PELNAM" or "PELDAT"
  std::string recordName;   // for CannotPutRight: the bare name of the record kept
  // For CannotPutRight: the bare name of a file completing needs that is
  // not the save's own (empty: `changedFile` was changed since), and
  // whether it is in PELDAT's directory rather than PELNAM's.
  std::string foreignFile;
  bool foreignInValueDirectory = false;
};

// What healing would do now, without doing it (for a report).
HealReport FindInterruptedSave(const BankPlace& place);

// Whether a record of a save (step 1 whole at least) stands beside the
// bank: through a save, its two renames included, one does; a reader that
// finds none after its reads read no save's halves. A listing that fails
// counts as finding one.
bool SaveFilesBeside(const BankPlace& place);

// The files beside the bank that look like a save's but that no record
// names (a user's backup, another program's file), each as its bare name
// and the directory it is in (the name file's or the value file's);
// `listable` false when the name file's directory is there but cannot be
// listed.
struct StrayFile {
  std::string name;
  bool inValueDirectory = false;
};
std::vector<StrayFile> StraysBeside(const BankPlace& place, bool& listable);

// Whether the directory of the real PELNAM can be listed (a handle that
// may only search it cannot): only there can a save's record be found
// after a crash, so only there is a save begun.
bool NameDirectoryListable(const BankPlace& place);

// What one look at the real PELNAM's directory shows a run that may save:
// whether it can be listed (as NameDirectoryListable), and the bare name
// of the first save's record beside the bank that is there but cannot be
// read (empty when there is none).
struct RecordsSeen {
  bool listable = false;
  std::string unreadableRecord;
};
RecordsSeen LookForRecords(const BankPlace& place);

// Whether healing now would put PELDAT's temporary in place (a save that
// died between its renames); `name` is then that temporary's bare name.
bool HealedValueFile(const BankPlace& place, std::string& name);

// Heals. A rename or removal that fails gives a CannotReplace status that
// names the bank file concerned; the first change healing makes is the
// one rename forward, so when that fails both files are as they were.
// A heal is for the holder of the bank's lock alone: BankLock::heal().
IoStatus HealInterruptedSave(const BankPlace& place, HealReport& report);

}  // namespace peltori
