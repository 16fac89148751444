// A program run as a user without root's rights, for tests of what a user
// may not do. Root passes every permission check, so a test run as root
// runs the program as the user nobody; a test run as anyone else runs it
// as that user. A clone of the project may lie in a directory no other
// user may enter (root's home, a fresh `mktemp -d`): nobody then runs a
// copy of the program kept in a directory anyone may search, and where
// nobody cannot run even that, the test skips and says why.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace peltori::testing {

constexpr uid_t NobodyUser = 65534;
constexpr gid_t NobodyGroup = 65534;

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
  // The user it runs as: NobodyUser, or 0 for this process's own user
  // (as BackgroundRun::user takes it).
  uid_t user() const { return asNobody_ ? NobodyUser : 0; }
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
