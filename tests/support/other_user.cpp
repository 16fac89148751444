#include "support/other_user.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace peltori::testing {

namespace {

constexpr const char* Setpriv = "/usr/bin/setpriv";

// The exit status of `program --version` run as the user nobody, or -1
// when it did not end normally. Every program under test answers
// --version with status 0 and touches nothing.
int VersionStatusAsNobody(const std::string& program) {
  pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    if (null < 0) _exit(125);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGroup) != 0 || ::setuid(NobodyUser) != 0)
      _exit(124);
    ::execl(program.c_str(), program.c_str(), "--version", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

ProgramForUser::ProgramForUser(const std::string& binary) : path_(binary) {
  if (::geteuid() != 0) return;
  asNobody_ = true;
  if (::access(Setpriv, X_OK) != 0) {
    whyNot_ = std::string("running as root without ") + Setpriv + " to run the program as nobody";
    return;
  }
  // The copy's directory: searchable by everyone, writable by root alone.
  path_ = copyDir_.pathOf(std::filesystem::path(binary).filename().string());
  std::error_code ec;
  std::filesystem::copy_file(binary, path_, ec);
  if (ec || ::chmod(copyDir_.path().c_str(), 0755) != 0 || ::chmod(path_.c_str(), 0755) != 0) {
    whyNot_ = "cannot copy " + binary + " to " + path_ + " for the user nobody";
    return;
  }
  int status = VersionStatusAsNobody(path_);
  if (status != 0)
    whyNot_ = "the user nobody cannot run " + path_ + " (`--version` ended with status " +
              std::to_string(status) + "): is " + copyDir_.path() +
              " in a directory that only its owner may enter, or on a noexec file system? "
              "Set TMPDIR to a directory anyone may search";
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
  return ::chown(path.c_str(), NobodyUser, NobodyGroup) == 0;
}

}  // namespace peltori::testing
