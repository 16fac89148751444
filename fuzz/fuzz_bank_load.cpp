// Fuzz target: loading a bank from arbitrary PELNAM and PELDAT bytes.
//
// The first two bytes give the length of PELNAM's share of the rest. A load
// that succeeds is saved and loaded again, twice: the names, comments and
// count must survive, and the second round must give exactly the first
// round's bank and files (a saved bank always reads back as itself).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bank/bank_files.h"

using namespace peltori;

namespace {

// The bank's scratch directory, made once per process. libFuzzer ends a run
// in ways that skip every exit handler (the interrupt key, a crash, a
// timeout), so a helper process made here removes the directory once this
// one is gone by whatever means: it waits for the end of a pipe whose only
// writer is this process, which the kernel closes at any death.
std::string scratch() {
  static const std::string path = [] {
    // On a memory file system the flushes of the save cost nothing.
    char pattern[] = "/dev/shm/peltori-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    const std::string dir = made;
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    const pid_t helper = fork();
    if (helper < 0) std::abort();
    if (helper == 0) {
      // The interrupt key reaches the whole process group: outlive it.
      signal(SIGINT, SIG_IGN);
      signal(SIGTERM, SIG_IGN);
      signal(SIGHUP, SIG_IGN);
      close(ends[1]);
      char byte;
      ssize_t got;
      do got = read(ends[0], &byte, 1);
      while (got > 0 || (got < 0 && errno == EINTR));
      execl("/bin/rm", "rm", "-rf", "--", dir.c_str(), static_cast<char*>(nullptr));
      _exit(1);
    }
    close(ends[0]);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);  // no program this one starts keeps it open
    return dir;
  }();
  return path;
}

BankFileNames bankFiles() {
  BankFileNames names;
  names.directory = scratch();
  return names;
}

std::string inScratch(const char* name) { return scratch() + "/" + name; }

void put(const char* name, const std::uint8_t* data, size_t size) {
  int fd = open(inScratch(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) std::abort();
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  close(fd);
}

std::string get(const char* name) {
  std::string bytes;
  int fd = open(inScratch(name).c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char block[65536];
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

bool load(DataBank& bank) {
  Unit unit{Unit::BankUnitNumber};
  LoadNotices notices;
  bank = DataBank{};
  return LoadDataBank(unit, bankFiles(), bank, notices).ok();
}

void save(const DataBank& bank) {
  Unit unit{Unit::BankUnitNumber};
  if (!SaveDataBank(unit, bankFiles(), bank).ok()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = (static_cast<size_t>(data[0]) << 8 | data[1]) % (size - 1);
  data += 2;
  size -= 2;
  put("PELNAM", data, split);
  put("PELDAT", data + split, size - split);

  static DataBank first, second, third;
  if (!load(first)) return 0;
  save(first);
  std::string names1 = get("PELNAM"), values1 = get("PELDAT");
  if (!load(second)) std::abort();  // a saved bank must load
  if (second.count != first.count) std::abort();
  for (int i = 1; i <= first.count; ++i)
    if (second.slot(i).name != first.slot(i).name ||
        second.slot(i).comment != first.slot(i).comment)
      std::abort();
  save(second);
  if (get("PELNAM") != names1 || (first.count > 0 && get("PELDAT") != values1)) std::abort();
  if (!load(third)) std::abort();
  for (int i = 1; i <= second.count; ++i)
    if (!(third.slot(i) == second.slot(i))) std::abort();
  return 0;
}
