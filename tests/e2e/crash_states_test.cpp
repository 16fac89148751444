// The pieces of the power-cut test on their own: the reading of a strace
// log into file calls, and the crash states each disk model allows after a
// handful of calls, written out by hand.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "recio/file_paths.h"
#include "support/crash_states.h"
#include "support/file_call_trace.h"

namespace peltori::testing {
namespace {

// "\x2f\x78" for "/x": how strace -xx writes every string and path.
std::string Hex(std::string_view text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}
std::string Q(std::string_view text) { return "\"" + Hex(text) + "\""; }

std::string Said(const FileCall& f) {
  const char* kinds[] = {"open", "write",  "truncate", "sync",   "syncall",
                         "link", "rename", "exchange", "unlink", "close"};
  std::string s = kinds[static_cast<int>(f.kind)];
  if (f.handle >= 0) s += " #" + std::to_string(f.handle);
  if (!f.path.empty()) s += " " + f.path;
  if (!f.newPath.empty()) s += " " + f.newPath;
  if (f.create) s += " create";
  if (f.truncate) s += " truncate";
  if (f.dataOnly) s += " data";
  if (f.kind == FileCall::Kind::Write)
    s += " at " + std::to_string(f.offset) + " \"" + f.bytes + "\"";
  if (f.kind == FileCall::Kind::Truncate) s += " to " + std::to_string(f.offset);
  return s;
}

TEST(FileCallTrace, KeepsTheCallsOnTheDirectoriesFilesInTheirOrder) {
  const std::string x = "/r/x", y = "/r/y";
  const std::string log =
      "11  openat(AT_FDCWD<" + Hex(x) + ">, " + Q("PELNAM.lock") + ", O_RDWR|O_CREAT|O_CLOEXEC, " +
      "0644) = 3<" + Hex(x + "/PELNAM.lock") + ">\n" + "11  openat(AT_FDCWD<" + Hex(x) + ">, " +
      Q("/etc/passwd") + ", O_RDONLY) = 4<" + Hex("/etc/passwd") + ">\n" + "11  write(4<" +
      Hex("/etc/passwd") + ">, " + Q("no") + ", 2) = 2\n" + "11  openat(AT_FDCWD<" + Hex(x) +
      ">, " + Q("missing") + ", O_RDONLY) = -1 ENOENT (No such file or directory)\n" +
      "11  openat(AT_FDCWD<" + Hex(x) + ">, " + Q(y) + ", O_RDONLY|O_DIRECTORY) = 5<" + Hex(y) +
      ">\n" + "11  openat(5<" + Hex(y) + ">, " + Q("N.tmp") +
      ", O_WRONLY|O_CREAT|O_EXCL, 0666) = 6<" + Hex(y + "/N.tmp") + ">\n" + "11  write(6<" +
      Hex(y + "/N.tmp") + ">, " + Q("abc") + ", 3) = 3\n" +
      // One write, taken in two pieces by the log (another thread came between).
      "11  write(6<" + Hex(y + "/N.tmp") + ">, " + Q("defgh") + ", 5 <unfinished ...>\n" +
      "12  +++ exited with 0 +++\n" + "11  <... write resumed>) = 4\n" + "11  fdatasync(6<" +
      Hex(y + "/N.tmp") + ">) = 0\n" + "11  pwrite64(6<" + Hex(y + "/N.tmp") + ">, " + Q("Z") +
      ", 1, 0) = 1\n" + "11  ftruncate(6<" + Hex(y + "/N.tmp") + ">, 5) = 0\n" + "11  fsync(6<" +
      Hex(y + "/N.tmp") + ">) = 0\n" + "11  dup(6<" + Hex(y + "/N.tmp") + ">) = 7<" +
      Hex(y + "/N.tmp") + ">\n" + "11  close(6<" + Hex(y + "/N.tmp") + ">) = 0\n" + "11  write(7<" +
      Hex(y + "/N.tmp") + ">, " + Q("!") + ", 1) = 1\n" + "11  linkat(5<" + Hex(y) + ">, " +
      Q("N") + ", 5<" + Hex(y) + ">, " + Q("N.old") + ", 0) = 0\n" + "11  renameat(5<" + Hex(y) +
      ">, " + Q("N.tmp") + ", AT_FDCWD<" + Hex(x) + ">, " + Q("../y/N") + ") = 0\n" +
      "11  rename(" + Q("D") + ", " + Q("/r/x/D2") + ") = 0\n" + "11  unlinkat(5<" + Hex(y) +
      ">, " + Q("N.old") + ", 0) = 0\n" + "11  fsync(5<" + Hex(y) + ">) = 0\n" +
      "11  exit_group(0)                     = ?\n";
  FileCallTrace trace = ReadFileCalls(log, {x, y}, x);
  EXPECT_EQ(trace.unmodelled, std::vector<std::string>{});
  std::vector<std::string> said;
  for (const FileCall& f : trace.calls) said.push_back(Said(f));
  const std::vector<std::string> expected = {
      "open #0 /r/x/PELNAM.lock create",
      "open #1 /r/y",
      "open #2 /r/y/N.tmp create",
      "write #2 at 0 \"abc\"",
      "write #2 at 3 \"defg\"",
      "sync #2 data",
      "write #2 at 0 \"Z\"",
      "truncate #2 to 5",
      "sync #2",
      "close #2",
      "write #2 at 7 \"!\"",
      "link /r/y/N /r/y/N.old",
      "rename /r/y/N.tmp /r/y/N",
      "rename /r/x/D /r/x/D2",
      "unlink /r/y/N.old",
      "sync #1",
  };
  EXPECT_EQ(said, expected);
}

TEST(FileCallTrace, CallsItCannotReplayAreNamed) {
  const std::string x = "/r/x";
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"a directory made", "mkdirat(AT_FDCWD<" + Hex(x) + ">, " + Q("sub") + ", 0777) = 0"},
      {"a symbolic link made", "symlink(" + Q("t") + ", " + Q(x + "/L") + ") = 0"},
      {"bytes the log cut short",
       "openat(AT_FDCWD<" + Hex(x) + ">, " + Q("F") + ", O_WRONLY|O_CREAT, 0666) = 3<" +
           Hex(x + "/F") + ">\nwrite(3<" + Hex(x + "/F") + ">, " + Q("ab") + "..., 4) = 4"},
      {"the working directory changed", "chdir(" + Q("/") + ") = 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadFileCalls(c.line + "\n", {x}, x).unmodelled.size(), 1u);
  }
}

// ---- The crash states ------------------------------------------------------

FileCall Call(FileCall::Kind kind, int handle, std::string path = {}, std::string newPath = {}) {
  FileCall f;
  f.kind = kind;
  f.handle = handle;
  f.path = std::move(path);
  f.newPath = std::move(newPath);
  f.text = Said(f);
  return f;
}
FileCall Create(int handle, const std::string& path) {
  FileCall f = Call(FileCall::Kind::Open, handle, path);
  f.create = true;
  return f;
}
FileCall Write(int handle, long long at, const std::string& bytes) {
  FileCall f = Call(FileCall::Kind::Write, handle);
  f.offset = at;
  f.bytes = bytes;
  return f;
}
FileCall Sync(int handle) { return Call(FileCall::Kind::Sync, handle); }
FileCall OpenDirectory(int handle, const std::string& path) {
  return Call(FileCall::Kind::Open, handle, path);
}
FileCall Rename(const std::string& from, const std::string& to) {
  return Call(FileCall::Kind::Rename, -1, from, to);
}
FileCall Unlink(const std::string& path) { return Call(FileCall::Kind::Unlink, -1, path); }

// Directories /x and /y; "x/F=old" is the file F in /x holding "old".
Tree Files(const std::vector<std::pair<std::string, std::string>>& files) {
  Tree t;
  for (const auto& [path, bytes] : files) {
    int inode = static_cast<int>(t.contents.size());
    t.names.push_back({"/" + DirectoryOf(path), BaseNameOf(path), inode, {}});
    t.contents[inode] = bytes;
  }
  return t;
}

std::string Shown(const Tree& tree) {
  std::string s;
  for (const TreeName& n : tree.names)
    s += (s.empty() ? "" : " ") + BaseNameOf(n.directory) + "/" + n.name + "=" +
         tree.contents.at(n.inode);
  return s;
}

std::set<std::string> StatesOf(const Tree& before, const std::vector<FileCall>& calls,
                               CrashModel model, CrashMoments moments) {
  CrashStates states = GenerateCrashStates(before, {"/x", "/y"}, calls, model, moments);
  EXPECT_EQ(states.error, "");
  std::set<std::string> shown;
  for (const CrashState& s : states.states) shown.insert(Shown(s.tree));
  return shown;
}

struct ModelCase {
  const char* what;
  CrashModel model;
  std::vector<FileCall> calls;
  CrashMoments moments;
  std::set<std::string> states;  // AtTheEnd: exactly these; Every: at least these
  std::vector<std::string> impossible;
};

TEST(CrashStates, EachModelAllowsWhatItsDiskMayKeep) {
  const Tree before = Files({{"x/F", "old"}, {"y/G", "gee"}});
  // A temporary written, flushed and renamed over F, then the directory flushed.
  const std::vector<FileCall> careful = {
      Create(0, "/x/F.tmp"),  Write(0, 0, "newer"),       Sync(0),
      OpenDirectory(1, "/x"), Rename("/x/F.tmp", "/x/F"), Sync(1)};
  const std::vector<FileCall> carefulUnflushed(careful.begin(), careful.end() - 1);
  // The same without a flush of the temporary.
  const std::vector<FileCall> careless = {Create(0, "/x/F.tmp"), Write(0, 0, "newer"),
                                          Rename("/x/F.tmp", "/x/F")};
  // A change in /x, then one in /y and a flush of /y alone.
  const std::vector<FileCall> twoDirectories = {
      Rename("/x/F", "/x/F.old"), Rename("/y/G", "/y/G.old"), OpenDirectory(0, "/y"), Sync(0)};
  // A new file flushed, its directory never.
  const std::vector<FileCall> fileFlushed = {Create(0, "/x/N"), Write(0, 0, "n"), Sync(0)};
  // Two renames made durable in order or not: A over F, then B over G.
  auto twoRenames = [](bool flushBetween) {
    std::vector<FileCall> calls = {
        Create(0, "/x/A"), Write(0, 0, "a"),       Sync(0), Create(1, "/x/B"),     Write(1, 0, "b"),
        Sync(1),           OpenDirectory(2, "/x"), Sync(2), Rename("/x/A", "/x/F")};
    if (flushBetween) calls.push_back(Sync(2));
    calls.push_back(Rename("/x/B", "/y/G"));
    return calls;
  };
  // F moved aside and a new F made in its place, both names unflushed.
  const std::vector<FileCall> aside = {Rename("/x/F", "/x/F.old"), Create(0, "/x/F"),
                                       Write(0, 0, "new"), Sync(0)};
  std::vector<FileCall> asideAndRemoved = aside;
  asideAndRemoved.insert(asideAndRemoved.end(),
                         {OpenDirectory(1, "/x"), Sync(1), Unlink("/x/F.old")});
  const ModelCase cases[] = {
      {"unflushed bytes may be lost, in part or in full",
       CrashModel::Ordered,
       careless,
       CrashMoments::Every,
       {"x/F= y/G=gee", "x/F=ne y/G=gee", "x/F=newer y/G=gee", "x/F=old x/F.tmp= y/G=gee"},
       {}},
      {"a flushed temporary renamed is the old file or the new one, nothing between",
       CrashModel::WeakestPosix,
       careful,
       CrashMoments::Every,
       {"x/F=old y/G=gee", "x/F=old x/F.tmp=newer y/G=gee", "x/F=newer y/G=gee"},
       {"x/F= y/G=gee", "x/F=ne y/G=gee"}},
      {"weakest: a rename is durable once its directory is flushed",
       CrashModel::WeakestPosix,
       careful,
       CrashMoments::AtTheEnd,
       {"x/F=newer y/G=gee"},
       {}},
      {"weakest: before that, the rename and the temporary's name may be lost",
       CrashModel::WeakestPosix,
       carefulUnflushed,
       CrashMoments::AtTheEnd,
       {"x/F=old y/G=gee", "x/F=old x/F.tmp=newer y/G=gee", "x/F=newer y/G=gee"},
       {}},
      {"ordered: a flush of the temporary made its name durable",
       CrashModel::Ordered,
       carefulUnflushed,
       CrashMoments::AtTheEnd,
       {"x/F=old x/F.tmp=newer y/G=gee", "x/F=newer y/G=gee"},
       {}},
      {"one journal: a flush of /y makes the earlier change in /x durable",
       CrashModel::Ordered,
       twoDirectories,
       CrashMoments::AtTheEnd,
       {"x/F.old=old y/G.old=gee"},
       {}},
      {"a journal each: the change in /x may be lost",
       CrashModel::PerDirectory,
       twoDirectories,
       CrashMoments::AtTheEnd,
       {"x/F=old y/G.old=gee", "x/F.old=old y/G.old=gee"},
       {}},
      {"weakest: the same",
       CrashModel::WeakestPosix,
       twoDirectories,
       CrashMoments::AtTheEnd,
       {"x/F=old y/G.old=gee", "x/F.old=old y/G.old=gee"},
       {}},
      {"ordered: a flushed file's name is durable with it",
       CrashModel::Ordered,
       fileFlushed,
       CrashMoments::AtTheEnd,
       {"x/F=old x/N=n y/G=gee"},
       {}},
      {"weakest: a flushed file's name may still be lost",
       CrashModel::WeakestPosix,
       fileFlushed,
       CrashMoments::AtTheEnd,
       {"x/F=old y/G=gee", "x/F=old x/N=n y/G=gee"},
       {}},
      {"weakest: without a flush between, the second rename may stay alone",
       CrashModel::WeakestPosix,
       twoRenames(false),
       CrashMoments::AtTheEnd,
       {"x/A=a x/B=b x/F=old y/G=gee", "x/B=b x/F=a y/G=gee", "x/A=a x/F=old y/G=b", "x/F=a y/G=b"},
       {}},
      {"weakest: a flush between keeps it from staying alone",
       CrashModel::WeakestPosix,
       twoRenames(true),
       CrashMoments::AtTheEnd,
       {"x/B=b x/F=a y/G=gee", "x/F=a y/G=b"},
       {}},
      {"weakest: a new file never takes a name before the change that freed it",
       CrashModel::WeakestPosix,
       aside,
       CrashMoments::AtTheEnd,
       {"x/F=old y/G=gee", "x/F.old=old y/G=gee", "x/F=new x/F.old=old y/G=gee"},
       {}},
      {"a journal each: a rename between them keeps the order of both",
       CrashModel::PerDirectory,
       {Rename("/x/F", "/x/F2"), Rename("/y/G", "/x/G")},
       CrashMoments::AtTheEnd,
       {"x/F=old y/G=gee", "x/F2=old y/G=gee", "x/F2=old x/G=gee"},
       {}},
      {"ordered: after a flush only the later removal may be lost",
       CrashModel::Ordered,
       asideAndRemoved,
       CrashMoments::AtTheEnd,
       {"x/F=new x/F.old=old y/G=gee", "x/F=new y/G=gee"},
       {}},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> states = StatesOf(before, c.calls, c.model, c.moments);
    if (c.moments == CrashMoments::AtTheEnd) {
      EXPECT_EQ(states, c.states);
      continue;
    }
    std::string all;
    for (const std::string& s : states) all += "\n  " + s;
    for (const std::string& s : c.states) EXPECT_TRUE(states.count(s)) << s << " not in" << all;
    for (const std::string& s : c.impossible) EXPECT_FALSE(states.count(s)) << s << " in" << all;
  }
}

TEST(CrashStates, EveryStateIsReachedOnceAndTheCallsMustFitTheTree) {
  const Tree before = Files({{"x/F", "old"}});
  CrashStates states = GenerateCrashStates(
      before, {"/x", "/y"}, {Create(0, "/x/T"), Write(0, 0, "abcd"), Rename("/x/T", "/x/F")},
      CrashModel::WeakestPosix);
  std::set<std::string> seen;
  for (const CrashState& s : states.states) EXPECT_TRUE(seen.insert(Shown(s.tree)).second);
  EXPECT_GT(states.generated, static_cast<long long>(states.states.size()));
  EXPECT_EQ(states.crashPoints, 4);

  CrashStates misfit = GenerateCrashStates(before, {"/x", "/y"}, {Rename("/x/Nothing", "/x/F")},
                                           CrashModel::Ordered);
  EXPECT_NE(misfit.error.find("no such file"), std::string::npos) << misfit.error;
}

}  // namespace
}  // namespace peltori::testing
