// The calls of a run that change files or make them durable, read from the
// log that `strace -f -y -xx -s <large> -o LOG` writes, in the order the
// kernel took them: opens, writes, cuts, flushes, links, renames, removals
// and closes of the files in a few directories, and the opens and flushes of
// those directories themselves. Calls on other files (the screen, the
// system's libraries) are left out; changes of owner and mode are left out
// too (they change no file's contents or names).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace peltori::testing {

struct FileCall {
  enum class Kind { Open, Write, Truncate, Sync, SyncAll, Link, Rename, Exchange, Unlink, Close };
  Kind kind = Kind::Close;
  // Open, Write, Truncate, Sync, Close: the open file, numbered in the order
  // of the opens (descriptors made by dup share their open's number); Link:
  // the open file given by its descriptor (AT_EMPTY_PATH), else -1.
  int handle = -1;
  // Open: the file or directory opened, links followed; Link, Rename,
  // Exchange: the old name; Unlink: the name removed.
  std::string path;
  std::string newPath;    // Link, Rename, Exchange: the new name
  bool create = false;    // Open: O_CREAT
  bool truncate = false;  // Open: O_TRUNC
  bool append = false;    // Open: O_APPEND
  bool dataOnly = false;  // Sync: fdatasync
  long long offset = 0;   // Write: where (-1: at the end, O_APPEND); Truncate: the length
  std::string bytes;      // Write: what was written (as many bytes as the call took)
  std::string text;       // the call, its paths shortened, for reports
};

struct FileCallTrace {
  std::vector<FileCall> calls;
  // Calls on the directories' files that no FileCall stands for (a new
  // directory, a symbolic link made, a mapping written): a trace with any
  // cannot be replayed.
  std::vector<std::string> unmodelled;
};

// Reads the log. `directories` are real paths (no link among their
// components); only the calls on them and on the files directly in them
// are kept. Relative names without a directory descriptor are taken from
// `workingDirectory`. In reports a path is shortened to the last component
// of its directory and its name ("bank/PELNAM").
FileCallTrace ReadFileCalls(std::string_view log, const std::vector<std::string>& directories,
                            const std::string& workingDirectory);

}  // namespace peltori::testing
