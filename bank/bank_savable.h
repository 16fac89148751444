// Whether this run could save the bank, asked once at the start, before
// anything is typed, so that a bank whose changes cannot be kept is said
// then and not at Exit.
//
// The first reason that holds, tried in this order:
//   ReadOnlyFileSystem        a directory of the bank is on a read-only
//                             file system;
//   NameDirectoryNotWritable  this user may not write the directory of the
//   ValueDirectoryNotWritable real PELNAM (of the real PELDAT);
//   NameFileNotWritable       this user may not write PELNAM (PELDAT), which
//   ValueFileNotWritable      the save does not replace then;
//   NameDirectoryNotListable  the directory of the real PELNAM cannot be
//                             listed: a save's record could not be found
//                             there after a crash, so no save is begun;
//   RecordUnreadable          a save's record beside the bank cannot be read
//                             (`record`: its bare name).
// A directory that could not be opened is none of these: the load tells it.
#pragma once

#include <string>

#include "place/bank_place.h"

namespace peltori {

enum class Unsavable {
  None,
  ReadOnlyFileSystem,
  NameDirectoryNotWritable,
  ValueDirectoryNotWritable,
  NameFileNotWritable,
  ValueFileNotWritable,
  NameDirectoryNotListable,
  RecordUnreadable,
};

struct SaveHindrance {
  Unsavable reason = Unsavable::None;
  std::string record;  // for RecordUnreadable: the record's bare name
};

SaveHindrance WhyBankCannotBeSaved(const BankPlace& place);

}  // namespace peltori
