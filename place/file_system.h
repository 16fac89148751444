// FileSystem: the one door through which the bank reaches its files.
//
// Every file call of the lock, the healing, the load and the save goes
// through one of these, on the directory handles of the bank (BankPlace):
// the calls are the system's own, named after them, and answer as they do
// (a result of -1 with errno set on failure). SystemFileSystem() makes the
// real calls; a test puts its own in its place to fail the n-th call, or
// to watch the order of the calls, within one process.
//
// The interrupt handler does not come through here: it reads only plain
// state that it reaches without a call of this interface (armed_save.h).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace peltori {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int openAt(int directory, const char* name, int flags, mode_t mode) = 0;
  virtual int close(int fd) = 0;
  virtual int statAt(int directory, const char* name, struct stat& st, int flags) = 0;
  virtual int statOf(int fd, struct stat& st) = 0;
  virtual int accessAt(int directory, const char* name, int mode, int flags) = 0;
  virtual int renameAt(int fromDirectory, const char* from, int toDirectory, const char* to) = 0;
  virtual int linkAt(int fromDirectory, const char* from, int toDirectory, const char* to) = 0;
  virtual int unlinkAt(int directory, const char* name) = 0;
  virtual ssize_t write(int fd, const void* data, size_t size) = 0;
  virtual ssize_t read(int fd, void* data, size_t size) = 0;
  virtual int sync(int fd) = 0;
  virtual int lock(int fd, int operation) = 0;
  virtual int changeOwner(int fd, uid_t owner, gid_t group) = 0;
  virtual int changeMode(int fd, mode_t mode) = 0;
  // The names in the directory (not "." or ".."); -1 when it cannot be
  // listed (a directory without read permission).
  virtual int list(int directory, std::vector<std::string>& names) = 0;
};

// The real calls of the system; it holds no state.
FileSystem& SystemFileSystem();

}  // namespace peltori
