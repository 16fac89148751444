// Paths of files: where a name in a directory leads, and its parts.
//
// PathInDirectory(directory, fileName): the path of the file `fileName` in
// `directory`; the name itself for no directory or an absolute name.
// ResolvedPath(path): the file that `path` leads to through symbolic
// links, as an absolute path when the links can be followed; a last link
// that leads to no file yet still gives the path it leads to (the file a
// create through the link would make). Relative link targets are taken
// from the link's own directory. A path that cannot be resolved is given
// back as it is.
// DirectoryOf(path): the directory part ("." for a bare name).
// BaseNameOf(path): the part after the last slash.
#pragma once

#include <string>
#include <string_view>

namespace peltori {

std::string PathInDirectory(std::string_view directory, std::string_view fileName);
std::string ResolvedPath(const std::string& path);
std::string DirectoryOf(const std::string& path);
std::string BaseNameOf(const std::string& path);

}  // namespace peltori
