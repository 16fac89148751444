/*
 * Picks from a directory listing the names shaped like a save's files that none of the given
 * records accounts for. StrayFiles filters by LooksLikeSaveFile first, then asks Named about each
 * record; nothing is read from or changed on disk.
 */
#include "commit/save_strays.h"

namespace peltori {

namespace {

bool Named(const DirectoryIdentity& directory, std::string_view name, const FoundRecord& found) {
  const ParsedRecord& record = found.record;
  if (record.state == RecordState::NotARecord) return false;
  if (directory == found.directory && name == found.name) return true;
  // ParseSaveRecord leaves the plan of a torn record at its defaults, so there is nothing in it to
  // compare.
  if (record.state == RecordState::Torn) return false;
  const SavePlan& plan = record.plan;
  if (directory == found.directory &&
      (name == plan.nameTemporary || (plan.secondName && name == *plan.secondName)))
    return true;
  return directory == found.valueDirectory && plan.valueTemporary && name == *plan.valueTemporary;
}

}  // namespace

// Grammar: base "." any ( ".tmp" | ".old" | ".save" ), where the dot after
// base may be the suffix's own ("PELNAM.old").
bool LooksLikeSaveFile(std::string_view name, const std::vector<std::string>& bases) {
  for (const std::string& base : bases) {
    // The name must be longer than the base and a dot, so "PELNAM." is out and name[base.size()]
    // is in range.
    if (name.size() <= base.size() + 1 || name.substr(0, base.size()) != base ||
        name[base.size()] != '.')
      continue;
    // Keeping the dot lets "PELNAM.old" leave ".old", which matches the suffix whole;
    // "PELNAM.2023.old" leaves ".2023.old", which matches at its end.
    std::string_view rest = name.substr(base.size());  // from the dot on
    for (std::string_view suffix : {".tmp", ".old", ".save"})
      if (rest.size() >= suffix.size() && rest.substr(rest.size() - suffix.size()) == suffix)
        return true;
  }
  return false;
}

std::vector<std::string> StrayFiles(const DirectoryIdentity& directory,
                                    const std::vector<std::string>& listing,
                                    const std::vector<FoundRecord>& records,
                                    const std::vector<std::string>& bases) {
  std::vector<std::string> strays;
  for (const std::string& name : listing) {
    if (!LooksLikeSaveFile(name, bases)) continue;
    bool named = false;
    for (const FoundRecord& found : records) named = named || Named(directory, name, found);
    if (!named) strays.push_back(name);
  }
  return strays;
}

}  // namespace peltori
