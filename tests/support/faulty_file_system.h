// FaultyFileSystem: the bank's file calls made for real (SystemFileSystem),
// each counted and written down, with the n-th one failing instead when
// the test asks for it: the in-process counterpart of the preload injector.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "place/file_system.h"

namespace peltori::testing {

class FaultyFileSystem final : public FileSystem {
 public:
  long failAt = 0;    // the call (from 1) that fails; 0: none
  long failFrom = 0;  // every call from this one on fails, as after a crash; 0: none
  int failErrno = EIO;
  // Asked before each call that `failAt` does not choose: true makes it fail too.
  std::function<bool(const std::string& call, const std::string& name)> alsoFails;
  std::vector<std::string> calls;  // "<call> <name>", in order

  int openAt(int directory, const char* name, int flags, mode_t mode) override {
    return chosen("openAt", name) ? -1 : real().openAt(directory, name, flags, mode);
  }
  int close(int fd) override { return chosen("close", "") ? -1 : real().close(fd); }
  int statAt(int directory, const char* name, struct stat& st, int flags) override {
    return chosen("statAt", name) ? -1 : real().statAt(directory, name, st, flags);
  }
  int statOf(int fd, struct stat& st) override {
    return chosen("statOf", "") ? -1 : real().statOf(fd, st);
  }
  int accessAt(int directory, const char* name, int mode, int flags) override {
    return chosen("accessAt", name) ? -1 : real().accessAt(directory, name, mode, flags);
  }
  int renameAt(int fromDirectory, const char* from, int toDirectory, const char* to) override {
    return chosen("renameAt", to) ? -1 : real().renameAt(fromDirectory, from, toDirectory, to);
  }
  int linkAt(int fromDirectory, const char* from, int toDirectory, const char* to) override {
    return chosen("linkAt", to) ? -1 : real().linkAt(fromDirectory, from, toDirectory, to);
  }
  int unlinkAt(int directory, const char* name) override {
    return chosen("unlinkAt", name) ? -1 : real().unlinkAt(directory, name);
  }
  ssize_t write(int fd, const void* data, size_t size) override {
    return chosen("write", "") ? -1 : real().write(fd, data, size);
  }
  ssize_t read(int fd, void* data, size_t size) override {
    return chosen("read", "") ? -1 : real().read(fd, data, size);
  }
  // Named "directory" for the flush of a directory, "" for a file's.
  int sync(int fd) override {
    struct stat st {};
    const char* what = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? "directory" : "";
    return chosen("sync", what) ? -1 : real().sync(fd);
  }
  int lock(int fd, int operation) override {
    return chosen("lock", "") ? -1 : real().lock(fd, operation);
  }
  int changeOwner(int fd, uid_t owner, gid_t group) override {
    return chosen("changeOwner", "") ? -1 : real().changeOwner(fd, owner, group);
  }
  int changeMode(int fd, mode_t mode) override {
    return chosen("changeMode", "") ? -1 : real().changeMode(fd, mode);
  }
  int list(int directory, std::vector<std::string>& names) override {
    return chosen("list", "") ? -1 : real().list(directory, names);
  }

 private:
  static FileSystem& real() { return SystemFileSystem(); }
  bool chosen(const char* call, const std::string& name) {
    calls.push_back(std::string(call) + " " + name);
    const long index = static_cast<long>(calls.size());
    bool fails = index == failAt || (failFrom > 0 && index >= failFrom) ||
                 (alsoFails && alsoFails(call, name));
    if (fails) errno = failErrno;
    return fails;
  }
};

}  // namespace peltori::testing
