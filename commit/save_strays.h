// Files that look like a save's but that no record of a save names: a
// user's backup, another program's file, a save's file whose record is
// gone. They are left alone (never renamed or removed); pelbank check warns
// of each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commit/save_record.h"

namespace peltori {

// Why a file named like a record is no record (record_trust.h).
enum class RecordRejection {
  None,        // believed
  Gone,        // removed between the listing and the look
  NotRegular,  // a link, a directory, a FIFO, a socket, a device
  Linked,      // a regular file of more than one link
  Unreadable,  // cannot be opened or looked at
  Owner,       // of an owner this run does not trust
  Form,        // a slot, its id or a size that no save of this bank writes
};

// A record file as found: the directory it is in, its bare name and what
// it holds (NotARecord when rejected, `rejection` telling why), its owner
// and the directory of the real PELDAT now.
struct FoundRecord {
  DirectoryIdentity directory;
  std::string name;
  ParsedRecord record;
  RecordRejection rejection = RecordRejection::None;
  std::uint32_t owner = 0;
  DirectoryIdentity valueDirectory;
};

// Whether the bare name `name` looks like a save's file of a bank file
// whose bare name is one of `bases`: "<base>." then anything, ending
// ".tmp", ".old" or ".save" ("PELNAM.2023.old", "PELDAT.x.tmp",
// "PELNAM.old").
bool LooksLikeSaveFile(std::string_view name, const std::vector<std::string>& bases);

// The names of `listing` (the bare names in `directory`) that look like a
// save's file and that no record of `records` names, in the listing's
// order. A record from step 1 on names the files of its plan where the
// bank is now (PELNAM's in the record's own directory, PELDAT's temporary in
// `valueDirectory`); a torn record names only itself (its other files
// cannot exist yet); a file that is no record names nothing, itself
// included.
std::vector<std::string> StrayFiles(const DirectoryIdentity& directory,
                                    const std::vector<std::string>& listing,
                                    const std::vector<FoundRecord>& records,
                                    const std::vector<std::string>& bases);

}  // namespace peltori
