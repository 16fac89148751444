#include "recio/file_paths.h"

#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdlib>
#include <utility>

namespace peltori {

std::string PathInDirectory(std::string_view directory, std::string_view fileName) {
  if (directory.empty() || (!fileName.empty() && fileName.front() == '/'))
    return std::string(fileName);
  std::string path(directory);
  if (path.back() != '/') path.push_back('/');
  path.append(fileName);
  return path;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ResolvedPath(const std::string& path) {
  std::string current = path;
  // As many links as the system itself follows before it gives up.
  for (int links = 0; links < 40; ++links) {
    char resolved[PATH_MAX];
    if (::realpath(current.c_str(), resolved) != nullptr) return resolved;
    struct stat link;
    if (::lstat(current.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
      // No file there (yet): the directory resolved, the name kept.
      if (::realpath(DirectoryOf(current).c_str(), resolved) == nullptr) return current;
      std::string directory = resolved;
      return (directory == "/" ? "" : directory) + "/" + BaseNameOf(current);
    }
    // A link that leads nowhere yet: follow it by hand.
    char target[PATH_MAX];
    ssize_t n = ::readlink(current.c_str(), target, sizeof target - 1);
    if (n < 0) return current;
    std::string next(target, static_cast<size_t>(n));
    if (next.front() != '/') next.insert(0, DirectoryOf(current) + "/");
    current = std::move(next);
  }
  return path;
}

}  // namespace peltori
