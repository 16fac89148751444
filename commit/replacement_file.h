// ReplacementFile: a new version of one file of the bank, written in full
// beside the file it replaces and put in its place only when it is whole.
// It owns its temporary, as an atomic file does: made when it is
// constructed, removed when it is destroyed unless it was committed.
//
// construction  makes "<name>.<id>.tmp" (save_file_names) exclusively, never
//               through a link, in the directory of the real file (held by
//               the BankPlace), with the owner, group and mode bits of the
//               file it replaces. A file this user may not write is
//               refused: the save must not replace it. created() tells.
// write()       binds a unit to the temporary, writes the records into it
//               and closes the unit with a flush to disk.
// commit()      renames the finished temporary over the real file.
// keepOriginal()  before a commit that a later one must follow, gives the
//               file being replaced a second name, "<name>.<id>.old", so
//               that restoreOriginal() can put it back if the later commit
//               fails; dropOriginal() removes that name once all are in
//               place. A file system without second names keeps nothing:
//               the save then goes on without the way back.
//
// While it exists the file is armed for the interrupt handler
// (armed_save.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "place/bank_place.h"
#include "recio/io_status.h"
#include "recio/unit.h"

namespace peltori {

class ReplacementFile {
 public:
  ReplacementFile(const BankPlace& place, const BankPlace::File& target, int unit,
                  std::string_view id);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  const IoStatus& created() const { return created_; }
  // The create failed because the temporary's name was taken already.
  bool nameTaken() const { return nameTaken_; }

  IoStatus write(Unit& unit, const std::function<IoStatus(Unit&)>& records);
  IoStatus commit();

  IoStatus keepOriginal();
  bool restoreOriginal();
  // False when the second name could not be removed and is still there.
  bool dropOriginal();

  // Leaves the temporary in place when the file is destroyed: the save's
  // record then tells the next start what to do with it.
  void keepTemporary() { temporaryKept_ = true; }
  // Removes the temporary (unless committed or kept); false when it could
  // not be removed and is still there.
  bool discard();

  const BankPlace::File& target() const { return target_; }
  const std::string& temporaryName() const { return temporary_; }

 private:
  // `error`: the errno of the call that failed, 0 when none did.
  IoStatus failure(IoFailure kind, int error = 0) const;
  void create();

  const BankPlace& place_;
  const BankPlace::File& target_;
  int unit_;
  std::string id_;
  std::string temporary_;  // empty: nothing of this file's own to remove
  int fd_ = -1;
  int slot_ = -1;
  bool committed_ = false;
  bool nameTaken_ = false;
  bool temporaryKept_ = false;
  IoStatus created_;
  // What keepOriginal() kept: nothing, a second name of the old file, or
  // the knowledge that there was no old file.
  enum class Kept { Nothing, SecondName, NoOldFile };
  Kept kept_ = Kept::Nothing;
  std::string original_;
};

}  // namespace peltori
