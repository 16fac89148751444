// The states a file system may leave on its disk when the power is cut
// during a run whose file calls are known (support/file_call_trace.h),
// generated under three models of what has reached the disk at the cut.
//
// In every model the bytes written to a file since its last flush (fsync,
// fdatasync) may be cut to any prefix; three cuts stand for them all: none
// of the unflushed bytes, half of them, and all of them. A flush of a file
// makes its bytes durable, never those of another file.
//
// The changes of names (a file made, a hard link, a rename, a removal) reach
// the disk as each model says:
//   Ordered       one journal for all directories: the changes reach the
//                 disk as a prefix of their order, at least up to the last
//                 flush of any file or directory (a journalling file system
//                 commits its whole journal on each flush);
//   PerDirectory  the same with one journal per directory and no order
//                 between them (each directory on a file system of its own):
//                 a flush of a directory, or of a file made in it, commits
//                 that directory's journal alone;
//   WeakestPosix  a change is durable only once its directory has been
//                 flushed after it (a rename between two directories: once
//                 both have); a flush of a file does not make its name
//                 durable; changes not yet durable may be lost in any subset
//                 that keeps what each kept change depends on.
// A change depends on the last earlier change of each name it changes or
// reads: a rename or a link depends on the change that made its source name
// (the file's creation entry, or the rename that put it there), and a later
// change of the same name depends on the earlier one (a removal of a
// temporary on its creation, a rename over PELNAM on the rename that put the
// earlier PELNAM there). A change of one name never depends on the changes
// of other names in its directory: that is what a directory flush is for.
// In every model a kept set of changes holds what each depends on.
//
// A flush of a file by fdatasync is taken to make its bytes durable and
// nothing else (no name), in every model.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/file_call_trace.h"

namespace peltori::testing {

enum class CrashModel { Ordered, PerDirectory, WeakestPosix };

const char* ModelName(CrashModel model);

// One name in a directory: a file (its inode number; hard links share one)
// or a symbolic link.
struct TreeName {
  std::string directory;  // the directory's path
  std::string name;
  int inode = -1;          // a file: which one
  std::string linkTarget;  // a symbolic link (inode -1): where it points, as written
};

// What a set of directories holds: every name, and each file's bytes.
struct Tree {
  std::vector<TreeName> names;  // sorted by directory, then name
  std::map<int, std::string> contents;
};

struct CrashState {
  Tree tree;
  std::string how;  // the moment of the cut, the changes lost and the bytes cut
};

struct CrashStates {
  std::vector<CrashState> states;  // no two alike
  int crashPoints = 0;             // the moments of the run at which the cut was taken
  long long generated = 0;         // the states generated before alike ones were merged
  std::string error;               // why the calls cannot be replayed on `before`
};

// When the power is cut: at every moment of the run (before it, and after
// each call that changed a file's bytes, names or durability), or only at
// its end.
enum class CrashMoments { Every, AtTheEnd };

// The states after a power cut, from the state before the run (`before`,
// names in `directories` only) and the run's file calls, under `model`.
// Each state is given once (the first way found).
CrashStates GenerateCrashStates(const Tree& before, const std::vector<std::string>& directories,
                                const std::vector<FileCall>& calls, CrashModel model,
                                CrashMoments moments = CrashMoments::Every);

}  // namespace peltori::testing
