// ReplacementSet: the files of one save, replaced together.
//
// Its files are added (and written) in the order they are renamed; the id
// that all of them carry is drawn when the set is made, again and again
// until none of the save's names (the temporaries of PELNAM and PELDAT,
// PELNAM's second name) is taken in its directory, so that another's file
// of one of these names never stands in the way; an exclusive create that
// still finds its name taken draws another id for the first file.
//
// commitAll() is the one place that orders the steps: the first file's
// second name, the renames, the way back when a later rename fails, the
// removal of the second name and the flush of the directories. Every step
// that the healing at the next start relies on is made durable before the
// next one: the directory is flushed once the second name exists and again
// after the first rename. A directory that cannot be flushed does not fail
// the save; the set tells it afterwards (directoryFlushed()).
#pragma once

#include <memory>
#include <string>

#include "bank/bank_place.h"
#include "bank/replacement_file.h"
#include "recio/io_status.h"

namespace peltori {

class ReplacementSet {
 public:
  static constexpr int Capacity = 2;

  explicit ReplacementSet(const BankPlace& place);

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
  const std::string& id() const { return id_; }

 private:
  bool namesFree(const std::string& id) const;
  void drawId();
  bool flushDirectoryOf(const BankPlace::File& file);

  const BankPlace& place_;
  // Destroyed last to first: a temporary later in the order is never left
  // without the ones before it (see the healing at start).
  std::unique_ptr<ReplacementFile> files_[Capacity];
  int count_ = 0;
  std::string id_;
  bool directoryFlushed_ = true;
};

}  // namespace peltori
