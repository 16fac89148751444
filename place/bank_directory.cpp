#include "place/bank_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "recio/message_text.h"

namespace peltori {

bool UsableBankDirectory(const std::string& directory, std::string& error) {
  struct stat st {};
  int failure = 0;
  if (::stat(directory.c_str(), &st) != 0 ||
      (S_ISDIR(st.st_mode) && ::access(directory.c_str(), X_OK) != 0))
    failure = errno;
  else if (!S_ISDIR(st.st_mode))
    failure = ENOTDIR;
  if (failure == 0) return true;
  error = EscapedText(directory) + ": " + std::strerror(failure);
  return false;
}

}  // namespace peltori
