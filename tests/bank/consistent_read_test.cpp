// The readers' loop (ReadWithoutASaveBetween) beside a save that stands
// between its two renames while its run holds the lock, through the seam:
// the save finishes (its last rename, its second name removed, its run
// ended) just before each call of the loop in turn, or that call fails.
// Whatever the call, the reader gives up or reads one save's names with
// the same save's values; it never takes the save under way for one that
// died.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "bank/bank_files.h"
#include "bank/consistent_read.h"
#include "place/bank_place.h"
#include "support/faulty_file_system.h"
#include "support/planted_save.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

const std::string Id = "0123456789abcdef";

// Save 2 of a bank between its renames: its PELNAM in place beside save
// 1's PELDAT, its own PELDAT beside as a temporary, save 1's PELNAM under
// its second name, the save's record, and the lock held by the saving run
// (this process, on a descriptor of its own).
class SaveBetweenRenames {
 public:
  explicit SaveBetweenRenames(const TempDir& dir) : dir_(dir) {
    dir.write("PELNAM", "names of save 2");
    dir.write("PELDAT", "values of save 1");
    dir.write(temporary_, "values of save 2");
    dir.write(secondName_, "names of save 1");
    dir.write(save_.record(), save_.recordText(dir, true));
    lock_ = ::open(dir.pathOf("PELNAM.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_EQ(::flock(lock_, LOCK_EX | LOCK_NB), 0);
  }
  ~SaveBetweenRenames() {
    if (lock_ >= 0) ::close(lock_);
  }
  SaveBetweenRenames(const SaveBetweenRenames&) = delete;
  SaveBetweenRenames& operator=(const SaveBetweenRenames&) = delete;

  // The save's last steps, and the end of its run, which lets the lock go.
  void finish() {
    if (lock_ < 0) return;
    EXPECT_EQ(::rename(dir_.pathOf(temporary_).c_str(), dir_.pathOf("PELDAT").c_str()), 0);
    EXPECT_EQ(::unlink(dir_.pathOf(secondName_).c_str()), 0);
    EXPECT_EQ(::unlink(dir_.pathOf(save_.record()).c_str()), 0);
    ::close(lock_);
    lock_ = -1;
  }

 private:
  const TempDir& dir_;
  const PlantedSave save_{Id, "names of save 1", "names of save 2", "values of save 1",
                          "values of save 2"};
  const std::string temporary_ = "PELDAT." + Id + ".tmp";
  const std::string secondName_ = "PELNAM." + Id + ".old";
  int lock_ = -1;
};

struct Read {
  bool trusted = false;
  std::string names, values;  // as the last try read them
};

std::string Bytes(int directory, const char* name) {
  std::string bytes;
  int fd = ::openat(directory, name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[256];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  ::close(fd);
  return bytes;
}

// A reader's read of the bank in `dir`, the `failAt`-th call of its loop
// failing (0: none); the files themselves are read past the seam, so that
// the calls counted are the loop's own.
Read ReadThrough(FaultyFileSystem& files, const TempDir& dir, long failAt = 0) {
  BankFileNames names;
  names.directory = dir.path();
  const BankPlace place(names, files);
  files.calls.clear();
  files.failAt = failAt;
  Read read;
  read.trusted = ReadWithoutASaveBetween(place, [&](const BankPlace& view) {
    read.names = Bytes(view.nameFile().directory, view.nameFile().name.c_str());
    read.values = Bytes(view.valueFile().directory, view.valueFile().name.c_str());
  });
  return read;
}

// "names of save N" and "values of save N": the same N.
bool OneSave(const Read& read) {
  const std::string save = "of save ";
  size_t n = read.names.find(save), v = read.values.find(save);
  return n != std::string::npos && v != std::string::npos &&
         read.names.substr(n) == read.values.substr(v);
}

TEST(ConsistentRead, ASaveBetweenItsRenamesIsNeverReadAsOneBank) {
  long loopCalls = 0;
  {
    // The save never finishes: the reader gives up.
    TempDir dir;
    SaveBetweenRenames save(dir);
    FaultyFileSystem files;
    EXPECT_FALSE(ReadThrough(files, dir).trusted);
    loopCalls = static_cast<long>(files.calls.size());
  }
  ASSERT_GT(loopCalls, 0);
  for (bool fails : {false, true}) {
    for (long at = 1; at <= loopCalls + 1; ++at) {
      TempDir dir;
      SaveBetweenRenames save(dir);
      FaultyFileSystem files;
      std::string call;
      if (!fails) {
        files.alsoFails = [&](const std::string& name, const std::string& file) {
          if (static_cast<long>(files.calls.size()) == at) {
            call = name + " " + file;
            save.finish();
          }
          return false;
        };
      }
      Read read = ReadThrough(files, dir, fails ? at : 0);
      if (fails && at <= static_cast<long>(files.calls.size())) call = files.calls[at - 1];
      SCOPED_TRACE((fails ? "fails: call " : "the save finishes before call ") +
                   std::to_string(at) + " " + call);
      if (read.trusted) {
        EXPECT_TRUE(OneSave(read)) << read.names << " with " << read.values;
      }
    }
  }
}

}  // namespace
}  // namespace peltori::testing
