// ReplacementSet: the files of one save, replaced together, and the save's
// record of itself (save_record_file.h), which alone tells the next start
// what a save that died had done.
//
// The id that all of them carry is drawn when the set is made, again and
// again until none of the save's names (the record, the temporaries of
// PELNAM and PELDAT, PELNAM's second name) is taken in its directory, so
// that another's file of one of these names never stands in the way.
//
// begin() writes the record's step 1 (every file the save will make),
// durable before any of them exists; an exclusive create of the record
// that finds its name taken draws another id. The files are then added
// (and written) in the order they are renamed. commitAll() is the one
// place that orders the rest:
//   1. PELNAM's old version gets a second name;
//   2. the directories of the temporaries are flushed;
//   3. the record's step 2 (the old and new contents of both files),
//      durable before the first rename;
//   4. each rename, followed by a flush of its directory;
//   5. the second name removed, then the record, and the directory flushed.
// When the second rename fails, PELNAM's second name is renamed back and
// the rest removed; when that fails too, PELDAT's temporary and the record
// stay, for the next start to complete the save. A directory that cannot be
// flushed does not fail the save; the set tells it afterwards
// (directoryFlushed()).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commit/replacement_file.h"
#include "commit/save_record_file.h"
#include "place/bank_place.h"
#include "recio/io_status.h"

namespace peltori {

// A file of a save left beside the bank: its bare name and the errno of
// the removal that failed.
struct LeftFile {
  std::string name;
  int error = 0;
};

class ReplacementSet {
 public:
  static constexpr int Capacity = 2;

  explicit ReplacementSet(const BankPlace& place);
  ~ReplacementSet();

  // Step 1 of the record: the save makes PELNAM's files and, with
  // `valueFile`, PELDAT's temporary.
  IoStatus begin(bool valueFile);
  // Makes the temporary of the next file; on success back() is that file.
  IoStatus add(const BankPlace::File& target, int unit);
  ReplacementFile& back() { return *files_[count_ - 1]; }

  // Puts every file in place, first to last. Before the first rename the
  // first file's old version gets a second name, so that a failed later
  // rename can put it back: the files then hold the old bank again. Once
  // all are in place, the directories are flushed.
  IoStatus commitAll();
  // After commitAll(): whether every directory flush succeeded.
  bool directoryFlushed() const { return directoryFlushed_; }
  // After commitAll(): the second name or the record that could not be
  // removed (the save succeeded all the same).
  const std::vector<LeftFile>& notRemoved() const { return notRemoved_; }
  // After a commitAll() that failed: whether the record and PELDAT's
  // temporary were kept for the next start to complete the save.
  bool keptForNextStart() const { return keptForNextStart_; }
  const std::string& id() const { return id_; }

 private:
  bool namesFree(const std::string& id) const;
  void drawId();
  bool flushDirectoryOf(const BankPlace::File& file);
  SavePlan plan() const;
  IoStatus contents(SaveContents& contents) const;

  const BankPlace& place_;
  bool valueFile_ = true;
  // Destroyed after the files: the record goes last.
  std::unique_ptr<SaveRecordFile> record_;
  // Destroyed last to first: a temporary later in the order is never left
  // without the ones before it (see the healing at start).
  std::unique_ptr<ReplacementFile> files_[Capacity];
  int count_ = 0;
  std::string id_;
  bool directoryFlushed_ = true;
  std::vector<LeftFile> notRemoved_;
  bool keptForNextStart_ = false;
};

}  // namespace peltori
