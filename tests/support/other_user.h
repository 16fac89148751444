// Running a program as another user (nobody), for the tests of what one
// user's files do to another's run. Only root can drop to another user:
// elsewhere the tests skip with a message. The program run is one that the
// user can reach: the build's own where it can, else a copy of it.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace peltori::testing {

inline constexpr uid_t Nobody = 65534;

// Whether `user` may run the program at `path` (every directory on the
// way searchable, the file executable), as that user sees it.
inline bool RunnableBy(uid_t user, const std::string& path) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(2);
    ::_exit(::access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program `binary` as `user` can run it: `binary` itself, or a copy in
// `scratch` (opened to every user); empty when this process is not root
// and cannot run anything as another user. `why` then tells it.
inline std::string ProgramFor(uid_t user, const std::string& binary, const TempDir& scratch,
                              std::string& why) {
  if (::geteuid() != 0) {
    why = "needs root, to run the program as another user";
    return "";
  }
  if (RunnableBy(user, binary)) return binary;
  ::chmod(scratch.path().c_str(), 0755);
  const std::string copy = scratch.pathOf(std::filesystem::path(binary).filename().string());
  std::filesystem::copy_file(binary, copy, std::filesystem::copy_options::overwrite_existing);
  ::chmod(copy.c_str(), 0755);
  if (RunnableBy(user, copy)) return copy;
  why = "user " + std::to_string(user) + " can reach no copy of " + binary;
  return "";
}

}  // namespace peltori::testing
