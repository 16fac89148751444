#include "place/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace peltori {

namespace {

class SystemCalls final : public FileSystem {
 public:
  int openAt(int directory, const char* name, int flags, mode_t mode) override {
    return ::openat(directory, name, flags, mode);
  }
  int close(int fd) override { return ::close(fd); }
  int statAt(int directory, const char* name, struct stat& st, int flags) override {
    return ::fstatat(directory, name, &st, flags);
  }
  int statOf(int fd, struct stat& st) override { return ::fstat(fd, &st); }
  int accessAt(int directory, const char* name, int mode, int flags) override {
    return ::faccessat(directory, name, mode, flags);
  }
  int renameAt(int fromDirectory, const char* from, int toDirectory, const char* to) override {
    return ::renameat(fromDirectory, from, toDirectory, to);
  }
  int linkAt(int fromDirectory, const char* from, int toDirectory, const char* to) override {
    return ::linkat(fromDirectory, from, toDirectory, to, 0);
  }
  int unlinkAt(int directory, const char* name) override { return ::unlinkat(directory, name, 0); }
  ssize_t write(int fd, const void* data, size_t size) override { return ::write(fd, data, size); }
  ssize_t read(int fd, void* data, size_t size) override { return ::read(fd, data, size); }
  int sync(int fd) override { return ::fsync(fd); }
  int lock(int fd, int operation) override { return ::flock(fd, operation); }
  int changeOwner(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }
  int changeMode(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int list(int directory, std::vector<std::string>& names) override {
    // A handle of its own for the reading: the directory's handle may be
    // one that can only be searched.
    int fd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    names.clear();
    // The entries as the system hands them, a block at a time; a listing
    // that fails part way is a failure, never a shorter list.
    alignas(struct dirent64) char block[8192];
    for (;;) {
      ssize_t n = ::getdents64(fd, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        int error = errno;
        ::close(fd);
        errno = error;
        return n < 0 ? -1 : 0;
      }
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(block + at);
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        at += entry->d_reclen;
      }
    }
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static SystemCalls calls;
  return calls;
}

}  // namespace peltori
