// The directory that holds a bank's files, checked before anything is read
// or created in it.
#pragma once

#include <string>

namespace peltori {

// Whether `directory` is one whose files can be reached (a directory this
// user may search); false, with `error` telling why ("DIR: Not a
// directory", the name as EscapedText writes it), when it is not.
bool UsableBankDirectory(const std::string& directory, std::string& error);

}  // namespace peltori
