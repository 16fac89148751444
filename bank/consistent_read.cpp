#include "bank/consistent_read.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "bank/bank_heal.h"
#include "bank/bank_lock.h"

namespace peltori {

namespace {

// A bank file as a save changes it: a save puts another file in its place
// (another inode), and a change in place shows in the size or the time.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const BankPlace& place, const BankPlace::File& file) {
  struct stat st {};
  if (file.directory < 0 || place.files().statAt(file.directory, file.name.c_str(), st, 0) != 0)
    return {};
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

struct BankIdentity {
  FileIdentity names, values;
  bool operator==(const BankIdentity&) const = default;
};

BankIdentity identityOfBank(const BankPlace& place) {
  return {identityOf(place, place.nameFile()), identityOf(place, place.valueFile())};
}

}  // namespace

bool ReadWithoutASaveBetween(const BankPlace& place, const std::function<void()>& readOnce) {
  constexpr int Tries = 8;
  for (int attempt = 1;; ++attempt) {
    BankIdentity before = identityOfBank(place);
    readOnce();
    bool saving = SaveFilesBeside(place);  // before the second look at the files
    bool changed = identityOfBank(place) != before;
    if (!changed && (!saving || (attempt == Tries && !BankLockHeld(place)))) return true;
    if (attempt == Tries) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1 << (attempt - 1)));
  }
}

}  // namespace peltori
