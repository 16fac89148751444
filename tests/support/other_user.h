// Running a program as another user (nobody), for the tests of what one
// user's files do to another's run and of what a user may not do. Only
// root can drop to another user. The program run is one that the user can
// reach: the build's own where it can, else a copy of it (a clone of the
// project may lie in a directory no other user may enter: root's home, a
// fresh `mktemp -d`); where even the copy is out of reach, the test skips
// and says why.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace peltori::testing {

inline constexpr uid_t Nobody = 65534;
inline constexpr gid_t NobodyGroup = 65534;

// The command line that runs `program` with `arguments` as the numeric
// user `user` of the group `group` (and no other groups), through setpriv;
// empty when this process is not root or setpriv is missing.
inline std::vector<std::string> CommandAsMember(uid_t user, gid_t group, const std::string& program,
                                                const std::vector<std::string>& arguments) {
  if (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0) return {};
  std::vector<std::string> command = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user),
                                      "--regid=" + std::to_string(group), "--clear-groups",
                                      program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// CommandAsMember of the user's own group, of the same number.
inline std::vector<std::string> CommandAsUser(uid_t user, const std::string& program,
                                              const std::vector<std::string>& arguments) {
  return CommandAsMember(user, static_cast<gid_t>(user), program, arguments);
}

// Whether `user` may run the program at `path` (every directory on the
// way searchable, the file executable, its file system not noexec), as
// that user sees it.
inline bool RunnableBy(uid_t user, const std::string& path) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(2);
    ::_exit(::access(path.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program `binary` as `user` can run it: `binary` itself, or a copy in
// `scratch` (opened to every user); empty when this process is not root
// and cannot run anything as another user, or when the user can reach no
// copy either. `why` then tells it.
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
  why = "user " + std::to_string(user) + " can reach no copy of " + binary + " (the copy " + copy +
        " is not runnable by it: set TMPDIR to a directory every user may search)";
  return "";
}

// A program run as a user whom file modes bind: as nobody when this
// process is root (root passes every permission check), else as this
// process's own user.
class ProgramForUser {
 public:
  explicit ProgramForUser(const std::string& binary);
  ProgramForUser(const ProgramForUser&) = delete;
  ProgramForUser& operator=(const ProgramForUser&) = delete;

  // Empty when the program can be run; otherwise why not (the test skips
  // with this text).
  const std::string& whyNot() const { return whyNot_; }
  // The program to run: `binary` itself, or nobody's copy of it.
  const std::string& path() const { return path_; }
  // The user it runs as: Nobody, or 0 for this process's own user (as
  // BackgroundRun::user takes it).
  uid_t user() const { return asNobody_ ? Nobody : 0; }
  // The command line that runs it with `arguments` as its user (through
  // setpriv when that is nobody), for RunProgram.
  std::vector<std::string> command(const std::vector<std::string>& arguments) const;

 private:
  bool asNobody_ = false;
  TempDir copyDir_;
  std::string path_;
  std::string whyNot_;
};

// Gives `path` to the user a ProgramForUser runs as (nobody, when this
// process is root; otherwise it is this user's already). False on failure.
bool GiveToProgramUser(const ProgramForUser& program, const std::string& path);

}  // namespace peltori::testing
