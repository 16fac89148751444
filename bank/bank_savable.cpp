#include "bank/bank_savable.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "commit/bank_heal.h"

namespace peltori {

namespace {

enum class Access { Allowed, Denied, ReadOnly };

// Whether this user may write `name` ("." for the directory itself) in
// `directory`; a file that is not there is no hindrance.
Access WriteAccess(FileSystem& files, int directory, const char* name) {
  if (files.accessAt(directory, name, W_OK, AT_EACCESS) == 0 || errno == ENOENT)
    return Access::Allowed;
  return errno == EROFS ? Access::ReadOnly : Access::Denied;
}

}  // namespace

SaveHindrance WhyBankCannotBeSaved(const BankPlace& place) {
  FileSystem& files = place.files();
  const BankPlace::File& names = place.nameFile();
  const BankPlace::File& values = place.valueFile();
  if (names.directory < 0 || values.directory < 0) return {};
  const Access nameDirectory = WriteAccess(files, names.directory, ".");
  const Access valueDirectory = WriteAccess(files, values.directory, ".");
  if (nameDirectory == Access::ReadOnly || valueDirectory == Access::ReadOnly)
    return {Unsavable::ReadOnlyFileSystem};
  if (nameDirectory != Access::Allowed) return {Unsavable::NameDirectoryNotWritable};
  if (valueDirectory != Access::Allowed) return {Unsavable::ValueDirectoryNotWritable};
  if (WriteAccess(files, names.directory, names.name.c_str()) != Access::Allowed)
    return {Unsavable::NameFileNotWritable};
  if (WriteAccess(files, values.directory, values.name.c_str()) != Access::Allowed)
    return {Unsavable::ValueFileNotWritable};
  RecordsSeen records = LookForRecords(place);
  if (!records.listable) return {Unsavable::NameDirectoryNotListable};
  if (!records.unreadableRecord.empty())
    return {Unsavable::RecordUnreadable, records.unreadableRecord};
  return {};
}

}  // namespace peltori
