// ReplacementFile: a new version of a data-bank file, written in full beside
// the file it replaces and put in its place only when it is whole.
//
// create()   makes "<target>.<id>.tmp" (SaveFileNames below) in the
//            target's own directory (for a symbolic link, beside the file
//            the link points to, so the link stays a link), with the owner,
//            group and mode bits of the file it replaces. A target this
//            user may not write is refused: the save must not replace it.
// commit()   renames the finished temporary over the target.
// discard()  removes the temporary; the destructor does it for any file
//            not committed, so a failed save never publishes half a file.
// keepOriginal()     before a commit that a later one must follow, gives
//            the file being replaced a second name, "<target>.<id>.old",
//            so that restoreOriginal() can put it back if the later commit
//            fails; dropOriginal() removes that name once all are in place.
//
// ReplacementSet: the files of one save, replaced together. Its files are
// added (and written) in the order they are renamed; commitAll() is the one
// place that orders the steps: the first file's second name, the renames,
// the way back when a later rename fails, the removal of the second name
// and the flush of the directories. Every step that the healing at the next
// start relies on is made durable before the next one: the directory is
// flushed once the second name exists and again after the first rename. A
// directory that cannot be flushed does not fail the save; the set tells it
// afterwards (directoryFlushed()).
//
// The interrupt handler calls AbandonSaveFromSignal, which removes the
// temporaries, or, when the first rename is already done, finishes the
// later ones (or, when they fail, puts the kept original back) so that the
// files on disk stay one whole bank.
#pragma once

#include <string>
#include <string_view>

#include "recio/io_status.h"
#include "recio/unit.h"

namespace peltori {

// The names a save gives its own files beside a target file:
// "<target>.<id>.tmp" for the new version being written and
// "<target>.<id>.old" for the old version's second name. The id is drawn at
// random for each save (16 lowercase hexadecimal digits), the same for all
// files of one save, so that no two runs, in any process namespace or on
// any host, pick the same names; the files are created exclusively, never
// over an existing one. Earlier releases used the process number (decimal
// digits) for the id: those names are recognised too.
namespace SaveFileNames {
std::string NewId();
std::string Temporary(const std::string& target, std::string_view id);
std::string SecondName(const std::string& target, std::string_view id);
enum class Kind { Temporary, SecondName };
// Whether the bare file name `name` is one of these forms for a target
// whose bare name is `base`; its id and kind when it is.
bool Parse(std::string_view name, std::string_view base, std::string& id, Kind& kind);
}  // namespace SaveFileNames

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() { discard(); }

  // `fileName` names the target in failure reports, `unit` its unit number;
  // a relative name is found in `directory` (none: the current one); `id`
  // is the save's (SaveFileNames). On success `fd()` is the temporary, open
  // for writing; the caller hands it to a unit and closes it before commit().
  IoStatus create(std::string_view fileName, int unit, std::string_view directory,
                  std::string_view id);
  int fd() const { return fd_; }
  void releaseDescriptor() { fd_ = -1; }

  IoStatus commit();
  void discard();

  // A file system without a second name for a file keeps nothing: the
  // save then goes on, without the way back.
  IoStatus keepOriginal();
  bool restoreOriginal();
  void dropOriginal();

  const std::string& targetPath() const { return target_; }
  const std::string& temporaryPath() const { return temporary_; }

 private:
  friend class ReplacementSet;
  IoStatus failure(IoFailure kind) const;

  std::string name_;
  int unit_ = 0;
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int slot_ = -1;
  bool committed_ = false;
  // What keepOriginal() kept: nothing, a second name of the old file, or
  // the knowledge that there was no old file.
  enum class Kept { Nothing, SecondName, NoOldFile };
  Kept kept_ = Kept::Nothing;
  std::string original_;
  std::string id_;
};

class ReplacementSet {
 public:
  static constexpr int Capacity = 2;

  // Creates the temporary of the next file, as ReplacementFile::create
  // does; on success back() is that file, its temporary open for writing.
  IoStatus add(std::string_view fileName, int unit, std::string_view directory = {});
  ReplacementFile& back() { return files_[count_ - 1]; }

  // Puts every file in place, first to last. Before the first rename the
  // first file's old version gets a second name, so that a failed later
  // rename can put it back: the files then hold the old bank again. Once
  // all are in place, the directories are flushed.
  IoStatus commitAll();
  // After commitAll(): whether every directory flush succeeded.
  bool directoryFlushed() const { return directoryFlushed_; }

 private:
  bool flushDirectoryOf(int file);

  // Destroyed last to first: a temporary later in the order is never left
  // without the ones before it (see the healing at start).
  ReplacementFile files_[Capacity];
  int count_ = 0;
  std::string id_ = SaveFileNames::NewId();
  bool directoryFlushed_ = true;
};

// The steps that commitAll() orders, open to the tests that stop a save
// between two of them. From here on the armed replacements are being
// renamed into place.
void BeginRenames();
// The renames are over (done or given up): nothing is left for the handler.
void EndRenames();

// Async-signal-safe: leaves the files on disk as one whole bank.
void AbandonSaveFromSignal();

}  // namespace peltori
