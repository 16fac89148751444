// The names a save gives its own files beside a file of the bank, in the
// same directory: "<name>.<id>.tmp" for the new version being written and
// "<name>.<id>.old" for the old version's second name. The id is drawn at
// random for each save (16 lowercase hexadecimal digits), the same for all
// files of one save, so that no two runs, in any process namespace or on
// any host, pick the same names; the files are created exclusively, never
// over an existing one. Which files beside a bank are a save's is told by
// the save's record alone (save_record.h), never by these names.
#pragma once

#include <string>
#include <string_view>

namespace peltori::save_file_names {

std::string NewId();
std::string Temporary(std::string_view name, std::string_view id);
std::string SecondName(std::string_view name, std::string_view id);
}  // namespace peltori::save_file_names
