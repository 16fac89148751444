#include "support/other_user.h"

#include <unistd.h>

namespace peltori::testing {

namespace {
constexpr const char* Setpriv = "/usr/bin/setpriv";
}  // namespace

ProgramForUser::ProgramForUser(const std::string& binary) : path_(binary) {
  if (::geteuid() != 0) return;
  asNobody_ = true;
  if (::access(Setpriv, X_OK) != 0) {
    whyNot_ = std::string("running as root without ") + Setpriv + " to run the program as nobody";
    return;
  }
  path_ = ProgramFor(Nobody, binary, copyDir_, whyNot_);
}

std::vector<std::string> ProgramForUser::command(const std::vector<std::string>& arguments) const {
  std::vector<std::string> result;
  if (asNobody_) result = {Setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
  result.push_back(path_);
  result.insert(result.end(), arguments.begin(), arguments.end());
  return result;
}

bool GiveToProgramUser(const ProgramForUser& program, const std::string& path) {
  if (program.user() == 0) return true;
  return ::chown(path.c_str(), Nobody, NobodyGroup) == 0;
}

}  // namespace peltori::testing
