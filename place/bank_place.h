// BankPlace: where the files of one bank are, held open for the whole run.
//
// The directories of the real PELNAM and PELDAT (after symbolic links are
// followed) are opened once, at start, before the lock is taken; from then
// on every file call of the run (the lock, the healing, the load, the save)
// names its file by its bare name in one of these directories, through the
// place's FileSystem. A directory renamed or replaced while the run goes
// on, or a link pointed elsewhere, does not move the bank under it: the
// save lands in the directory the run locked and loaded.
//
// A directory is opened for reading where this user may read it; one that
// may only be searched (mode 0300) is held as a handle that can name files
// but not be listed or flushed. A directory that cannot be opened at all is
// kept as its failure (`openError`): the first call that needs it fails
// with that error, at the point where a path would have failed.
#pragma once

#include <sys/types.h>

#include <string>

#include "place/bank_file_names.h"
#include "place/file_system.h"
#include "recio/io_status.h"
#include "recio/unit.h"

namespace peltori {

class BankPlace {
 public:
  // One file of the bank in its directory.
  struct File {
    int directory = -1;    // the directory's handle; -1 when it could not be opened
    int openError = 0;     // why it could not be opened
    bool readable = true;  // false: a handle that can search only (no listing, no flush)
    dev_t device = 0;      // the directory's identity
    ino_t inode = 0;
    std::string name;    // the bare name of the real file in that directory
    std::string report;  // the file as failure reports name it ("PELNAM")
    // The real file's directory as messages name it: the directory the
    // user gave ("." for the current one) where the file is no link, else
    // the directory the link leads to; escaped as other names are.
    std::string directoryForMessages;
  };

  explicit BankPlace(const BankFileNames& names, FileSystem& files = SystemFileSystem());
  // The same place, but PELDAT read as the file `valueName` of its
  // directory (a reader's view of a save that the healing would complete).
  BankPlace(const BankPlace& place, const std::string& valueName);
  ~BankPlace();
  BankPlace(const BankPlace&) = delete;
  BankPlace& operator=(const BankPlace&) = delete;

  FileSystem& files() const { return files_; }
  const BankFileNames& names() const { return names_; }
  const File& nameFile() const { return nameFile_; }
  const File& valueFile() const { return valueFile_; }
  // Whether PELNAM and PELDAT are in one directory.
  bool oneDirectory() const;
  // The directory as the user gave it, for messages: "." for the current one.
  std::string directoryForMessages() const;
  // The file `bareName` of the real file's directory of `file`, for
  // messages: "DIR/PELNAM.<id>.old".
  std::string pathForMessages(const File& file, const std::string& bareName) const;

 private:
  // Opens the directory of the real file `real`.
  void open(File& file, const std::string& real, std::string_view report);
  // Sets the directory `file` is named in for messages.
  void nameForMessages(File& file, const std::string& real) const;

  FileSystem& files_;
  BankFileNames names_;
  File nameFile_;
  File valueFile_;
  bool sharedHandle_ = false;  // the value file's directory is the name file's handle
};

// Opens `unit` on `file` of `place` as OpenUnit opens a file by its path,
// with the same statuses; reports name the file as the bank names it.
IoStatus OpenBankUnit(Unit& unit, const BankPlace& place, const BankPlace::File& file,
                      OpenStatus status, OpenAction action);

// A file of `place` that OpenBankUnit would refuse as no regular file (a
// device, a FIFO, a directory, or a link to one), found without opening it:
// a failure of kind NotRegularFile naming the file, as OpenBankUnit gives it
// for `unit`. A missing file, or one that cannot be looked at, is no failure.
IoStatus RegularOrMissingIn(const Unit& unit, const BankPlace& place, const BankPlace::File& file);

// Flushes the directory of `file` to disk, so that renames and new names in
// it last. A file system that cannot flush a directory (EINVAL, ENOTSUP)
// counts as flushed; false when the flush failed or the directory is held
// for searching only.
bool FlushDirectory(const BankPlace& place, const BankPlace::File& file);

// The directory of the bank as the user gave it, for messages: "." for the
// current one.
std::string DirectoryForMessages(const BankFileNames& names);

}  // namespace peltori
