// SaveRecordFile: the record a save keeps of itself on disk,
// "<PELNAM>.<id>.save" beside the real PELNAM (text: save_record.h).
//
// writeStep1() makes it exclusively and never through a link, with
// PELNAM's read permissions whatever the umask, before any other file of
// the save exists, writes step 1 and flushes it to disk;
// writeStep2() appends step 2 once the temporaries are written and flushed,
// before the first rename, and flushes it the same way. The flush of the
// directory after each step is the caller's (ReplacementSet). The destructor removes the record
// unless keep() was called (a save whose way back failed leaves it for the next start); remove()
// removes it at once.
//
// ReadFacts() takes the size and checksum of a file's contents through the
// place, for the record and for the healing that compares with it.
#pragma once

#include <string>
#include <string_view>

#include "commit/save_record.h"
#include "place/bank_place.h"
#include "recio/io_status.h"

namespace peltori {

class SaveRecordFile {
 public:
  SaveRecordFile(const BankPlace& place, std::string_view id);
  ~SaveRecordFile();
  SaveRecordFile(const SaveRecordFile&) = delete;
  SaveRecordFile& operator=(const SaveRecordFile&) = delete;

  IoStatus writeStep1(const SavePlan& plan);
  IoStatus writeStep2(const SaveContents& contents);
  bool remove();
  void keep() { kept_ = true; }
  const std::string& name() const { return name_; }

 private:
  // `error`: the errno of the call that failed, 0 when none did.
  IoStatus failure(IoFailure kind, int error = 0) const;
  IoStatus append(const std::string& text);

  const BankPlace& place_;
  std::string name_;
  std::string step1_;
  int fd_ = -1;
  bool made_ = false;
  bool kept_ = false;
};

// The contents of the file `name` in the directory of `where`, its
// checksum read in pieces: absent when there is none; false when it could
// not be read (another failure than its absence, or a file that is no
// regular file).
bool ReadFacts(const BankPlace& place, const BankPlace::File& where, const std::string& name,
               FileFacts& facts);

}  // namespace peltori
