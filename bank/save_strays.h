// Files that look like a save's but that no record of a save names: a
// user's backup, another program's file, a save's file whose record is
// gone. They are left alone (never renamed or removed); pelbank check warns
// of each.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bank/save_record.h"

namespace peltori {

// A record file as found: the directory it is in, its bare name and what
// it holds.
struct FoundRecord {
  DirectoryIdentity directory;
  std::string name;
  ParsedRecord record;
};

// Whether the bare name `name` looks like a save's file of a bank file
// whose bare name is one of `bases`: "<base>." then anything, ending
// ".tmp", ".old" or ".save" ("PELNAM.2023.old", "PELDAT.x.tmp",
// "PELNAM.old").
bool LooksLikeSaveFile(std::string_view name, const std::vector<std::string>& bases);

// The names of `listing` (the bare names in `directory`) that look like a
// save's file and that no record of `records` names, in the listing's
// order. A record from step 1 on names the files of its plan in the
// directories it gives; a torn record names only itself (its other files
// cannot exist yet); a file that is no record names nothing, itself
// included.
std::vector<std::string> StrayFiles(const DirectoryIdentity& directory,
                                    const std::vector<std::string>& listing,
                                    const std::vector<FoundRecord>& records,
                                    const std::vector<std::string>& bases);

}  // namespace peltori
