#include "bank/consistent_read.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "bank/bank_lock.h"
#include "commit/bank_heal.h"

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

FileIdentity IdentityOf(const BankPlace& place, const BankPlace::File& file) {
  struct stat st {};
  if (file.directory < 0 || place.files().statAt(file.directory, file.name.c_str(), st, 0) != 0)
    return {};
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

struct BankIdentity {
  FileIdentity names, values;
  bool operator==(const BankIdentity&) const = default;
};

BankIdentity IdentityOfBank(const BankPlace& place) {
  return {IdentityOf(place, place.nameFile()), IdentityOf(place, place.valueFile())};
}

}  // namespace

bool ReadWithoutASaveBetween(const BankPlace& place,
                             const std::function<void(const BankPlace&)>& readOnce) {
  constexpr int Tries = 8;
  for (int attempt = 1;; ++attempt) {
    BankIdentity before = IdentityOfBank(place);
    // The lock is looked at between the first look at the files and the
    // read: a run that held it at the first look and was between its
    // renames has made its last rename before letting it go, which the
    // second look then finds. Looked at after the second look, a save that
    // ended in between would pass for one that died, and its two halves
    // for one bank.
    bool lockFree = attempt == Tries && !BankLockHeld(place);
    readOnce(place);
    bool saving = SaveFilesBeside(place);  // before the second look at the files
    bool changed = IdentityOfBank(place) != before;
    if (!changed && !saving) return true;
    if (!changed && lockFree) {
      // A save that died: the bank is read as the healing would leave it.
      std::string valueName;
      if (!HealedValueFile(place, valueName)) return true;  // as it stands
      const BankPlace healed(place, valueName);
      before = IdentityOfBank(place);
      readOnce(healed);
      return IdentityOfBank(place) == before;
    }
    if (attempt == Tries) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1 << (attempt - 1)));
  }
}

}  // namespace peltori
