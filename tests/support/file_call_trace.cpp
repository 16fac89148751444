#include "support/file_call_trace.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

#include "recio/file_paths.h"

namespace peltori::testing {

// Grammar of a log line (strace -f -y -xx -o LOG; with -xx every string and
// every path strace shows is written as \x escapes, so neither holds a
// quote, a comma or a bracket):
//
//   line     = [pid blanks] (call | resumed | event)
//   call     = name "(" [arg {", " arg}] [" <unfinished ...>"]
//              ")" blanks "=" blanks result
//   resumed  = "<... " name " resumed>" the rest of an unfinished call
//   event    = ("+++" | "---") anything          (exits and signals: skipped)
//   arg      = string | descriptor | word | "[" ... "]" | "{" ... "}"
//   string   = '"' {"\x" hex hex} '"' ["..."]    ("..." : cut by -s: refused)
//   descriptor = (digits | "AT_FDCWD") "<" {"\x" hex hex} ">"
//   result   = (number ["<" path ">"] | "-1" errno text | "?")
//
// A call whose result is -1 or "?" changed nothing and is skipped.

namespace {

struct Call {
  std::string name;
  std::vector<std::string> args;
  long long result = -1;
  std::string resultPath;  // the path -y shows beside a returned descriptor
  bool failed = true;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of \x escapes (other characters are taken as they stand).
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        HexDigit(text[i + 2]) >= 0 && HexDigit(text[i + 3]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 2]) * 16 + HexDigit(text[i + 3])));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A quoted string argument; nullopt when it is none or was cut short.
std::optional<std::string> StringArg(std::string_view arg) {
  if (arg.size() < 2 || arg.front() != '"' || arg.back() != '"') return std::nullopt;
  return Unescape(arg.substr(1, arg.size() - 2));
}

// A descriptor argument "4<path>" or "AT_FDCWD<path>": the number (-100
// for AT_FDCWD) and the path.
struct Descriptor {
  int fd = -1;
  std::string path;
};

std::optional<Descriptor> DescriptorArg(std::string_view arg) {
  size_t open = arg.find('<');
  Descriptor d;
  std::string_view number = arg.substr(0, open);
  if (number == "AT_FDCWD") {
    d.fd = -100;
  } else {
    if (number.empty() ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    d.fd = std::atoi(std::string(number).c_str());
  }
  if (open != std::string_view::npos && arg.back() == '>')
    d.path = Unescape(arg.substr(open + 1, arg.size() - open - 2));
  return d;
}

// Splits "name(a, b, ...) = result" at the top level of brackets.
std::optional<Call> ParseCall(std::string_view text) {
  size_t paren = text.find('(');
  if (paren == std::string_view::npos || paren == 0) return std::nullopt;
  Call call;
  call.name = std::string(text.substr(0, paren));
  if (call.name.find_first_of(" <+-") != std::string::npos) return std::nullopt;
  int depth = 0;
  bool quoted = false;
  std::string current;
  size_t i = paren + 1;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      current.push_back(c);
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '(' || c == '[' || c == '{' || c == '<') {
      ++depth;
    } else if (c == ']' || c == '}' || c == '>') {
      --depth;
    } else if (c == ')') {
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) {
      call.args.push_back(current);
      current.clear();
      if (i + 1 < text.size() && text[i + 1] == ' ') ++i;
      continue;
    }
    current.push_back(c);
  }
  if (i >= text.size()) return std::nullopt;
  if (!current.empty() || !call.args.empty()) call.args.push_back(current);
  std::string_view rest = text.substr(i + 1);
  size_t equals = rest.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  rest = rest.substr(equals + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.empty() || rest.front() == '?') return call;
  size_t end = rest.find_first_of(" <");
  std::string number(rest.substr(0, end));
  char* stop = nullptr;
  call.result = std::strtoll(number.c_str(), &stop, 0);
  if (stop == number.c_str()) return call;
  call.failed = call.result < 0;
  if (end != std::string_view::npos && rest[end] == '<') {
    size_t close = rest.find('>', end);
    if (close != std::string_view::npos)
      call.resultPath = Unescape(rest.substr(end + 1, close - end - 1));
  }
  return call;
}

bool Has(std::string_view flags, std::string_view flag) {
  size_t at = 0;
  while ((at = flags.find(flag, at)) != std::string_view::npos) {
    size_t after = at + flag.size();
    bool startOk = at == 0 || flags[at - 1] == '|' || flags[at - 1] == ' ' || flags[at - 1] == '=';
    bool endOk = after == flags.size() || flags[after] == '|' || flags[after] == ',' ||
                 flags[after] == '}' || flags[after] == ' ';
    if (startOk && endOk) return true;
    at = after;
  }
  return false;
}

// "a/./b/../c" as "a/c"; the components are names, not links.
std::string Normalised(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream in(path);
  for (std::string part; std::getline(in, part, '/');) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

class Reader {
 public:
  Reader(const std::vector<std::string>& directories, const std::string& workingDirectory)
      : directories_(directories), cwd_(workingDirectory) {}

  void take(const Call& c);
  FileCallTrace result() { return std::move(trace_); }

 private:
  struct Open {
    int handle;
    long long position = 0;
    bool append = false;
  };

  bool isDirectory(const std::string& path) const {
    return std::find(directories_.begin(), directories_.end(), path) != directories_.end();
  }
  bool tracked(const std::string& path) const {
    return isDirectory(path) || isDirectory(DirectoryOf(path));
  }
  std::string shortName(const std::string& path) const {
    if (isDirectory(path)) return BaseNameOf(path) + "/";
    return BaseNameOf(DirectoryOf(path)) + "/" + BaseNameOf(path);
  }
  // A path argument taken from the directory descriptor `dirArg` (empty:
  // the working directory).
  std::optional<std::string> pathFrom(const std::string& dirArg, const std::string& pathArg) const {
    std::optional<std::string> name = StringArg(pathArg);
    if (!name) return std::nullopt;
    if (!name->empty() && name->front() == '/') return Normalised(*name);
    std::string base = cwd_;
    if (!dirArg.empty()) {
      std::optional<Descriptor> d = DescriptorArg(dirArg);
      if (!d || d->path.empty()) return std::nullopt;
      base = d->path;
    }
    return Normalised(base + "/" + *name);
  }
  Open* openOf(const std::string& fdArg) {
    std::optional<Descriptor> d = DescriptorArg(fdArg);
    if (!d) return nullptr;
    auto it = fds_.find(d->fd);
    return it == fds_.end() ? nullptr : &it->second;
  }
  void unmodelled(const Call& c, const std::string& what) {
    trace_.unmodelled.push_back(c.name + " " + what);
  }
  void open(const Call& c, const std::optional<std::string>& asked, const std::string& flags);
  void write(const Call& c, Open& o, const std::string& bytes, std::optional<long long> at);
  void nameChange(const Call& c, FileCall::Kind kind, const std::optional<std::string>& from,
                  const std::optional<std::string>& to);

  std::vector<std::string> directories_;
  std::string cwd_;
  std::map<int, Open> fds_;
  int handles_ = 0;
  FileCallTrace trace_;
};

void Reader::open(const Call& c, const std::optional<std::string>& asked,
                  const std::string& flags) {
  std::string path = !c.resultPath.empty() ? Normalised(c.resultPath) : asked.value_or("");
  fds_.erase(static_cast<int>(c.result));
  if (!tracked(path)) return;
  FileCall f;
  f.kind = FileCall::Kind::Open;
  f.handle = handles_++;
  f.path = path;
  f.create = Has(flags, "O_CREAT") || c.name == "creat";
  f.truncate = Has(flags, "O_TRUNC") || c.name == "creat";
  f.append = Has(flags, "O_APPEND");
  if (Has(flags, "O_TMPFILE")) unmodelled(c, shortName(path));
  f.text = c.name + "(" + shortName(path) + (f.create ? ", O_CREAT" : "") +
           (Has(flags, "O_EXCL") ? "|O_EXCL" : "") + (f.truncate ? "|O_TRUNC" : "") + ")";
  fds_[static_cast<int>(c.result)] = Open{f.handle, 0, f.append};
  trace_.calls.push_back(std::move(f));
}

void Reader::write(const Call& c, Open& o, const std::string& bytes, std::optional<long long> at) {
  FileCall f;
  f.kind = FileCall::Kind::Write;
  f.handle = o.handle;
  f.bytes = bytes.substr(0, static_cast<size_t>(c.result));
  f.offset = at ? *at : (o.append ? -1 : o.position);
  if (!at) o.position += c.result;
  f.text = c.name + "(#" + std::to_string(o.handle) + ", " + std::to_string(f.bytes.size()) +
           " bytes at " + (f.offset < 0 ? std::string("the end") : std::to_string(f.offset)) + ")";
  trace_.calls.push_back(std::move(f));
}

void Reader::nameChange(const Call& c, FileCall::Kind kind, const std::optional<std::string>& from,
                        const std::optional<std::string>& to) {
  if (!from || (kind != FileCall::Kind::Unlink && !to)) {
    unmodelled(c, "with a path that cannot be read");
    return;
  }
  if (!tracked(*from) && !(to && tracked(*to))) return;
  FileCall f;
  f.kind = kind;
  f.path = *from;
  if (to) f.newPath = *to;
  f.text = c.name + "(" + shortName(*from) + (to ? ", " + shortName(*to) : "") + ")";
  trace_.calls.push_back(std::move(f));
}

// Gathers every string of an iovec array "[{iov_base="..", iov_len=n}, ...]".
std::string IovecBytes(const std::string& arg) {
  std::string bytes;
  size_t at = 0;
  while ((at = arg.find("iov_base=\"", at)) != std::string::npos) {
    size_t start = at + 9;
    size_t end = arg.find('"', start + 1);
    if (end == std::string::npos) break;
    bytes += StringArg(arg.substr(start, end - start + 1)).value_or("");
    at = end;
  }
  return bytes;
}

void Reader::take(const Call& c) {
  const std::vector<std::string>& a = c.args;
  auto arg = [&](size_t i) -> std::string { return i < a.size() ? a[i] : std::string(); };
  const std::string& n = c.name;
  if (c.failed) return;
  if (n == "open" || n == "creat") {
    open(c, pathFrom("", arg(0)), arg(1));
  } else if (n == "openat" || n == "openat2") {
    open(c, pathFrom(arg(0), arg(1)), arg(2));
  } else if (n == "close") {
    if (Open* o = openOf(arg(0))) {
      FileCall f;
      f.kind = FileCall::Kind::Close;
      f.handle = o->handle;
      f.text = "close(#" + std::to_string(o->handle) + ")";
      trace_.calls.push_back(std::move(f));
      fds_.erase(DescriptorArg(arg(0))->fd);
    }
  } else if (n == "dup" || n == "dup2" || n == "dup3" ||
             (n == "fcntl" && (Has(arg(1), "F_DUPFD") || Has(arg(1), "F_DUPFD_CLOEXEC")))) {
    if (Open* o = openOf(arg(0))) fds_[static_cast<int>(c.result)] = *o;
  } else if (n == "read" || n == "readv") {
    if (Open* o = openOf(arg(0))) o->position += c.result;
  } else if (n == "lseek") {
    if (Open* o = openOf(arg(0))) o->position = c.result;
  } else if (n == "write" || n == "pwrite64") {
    if (Open* o = openOf(arg(0))) {
      std::optional<std::string> bytes = StringArg(arg(1));
      if (!bytes || static_cast<long long>(bytes->size()) < c.result) {
        unmodelled(c, "whose bytes the log cut short");
        return;
      }
      std::optional<long long> at;
      if (n == "pwrite64") at = std::atoll(arg(3).c_str());
      write(c, *o, *bytes, at);
    }
  } else if (n == "writev" || n == "pwritev" || n == "pwritev2") {
    if (Open* o = openOf(arg(0))) {
      std::string bytes = IovecBytes(arg(1));
      if (static_cast<long long>(bytes.size()) < c.result) {
        unmodelled(c, "whose bytes the log cut short");
        return;
      }
      std::optional<long long> at;
      if (n != "writev") at = std::atoll(arg(3).c_str());
      write(c, *o, bytes, at);
    }
  } else if (n == "ftruncate") {
    if (Open* o = openOf(arg(0))) {
      FileCall f;
      f.kind = FileCall::Kind::Truncate;
      f.handle = o->handle;
      f.offset = std::atoll(arg(1).c_str());
      f.text = "ftruncate(#" + std::to_string(o->handle) + ", " + std::to_string(f.offset) + ")";
      trace_.calls.push_back(std::move(f));
    }
  } else if (n == "fsync" || n == "fdatasync") {
    if (Open* o = openOf(arg(0))) {
      FileCall f;
      f.kind = FileCall::Kind::Sync;
      f.handle = o->handle;
      f.dataOnly = n == "fdatasync";
      f.text = n + "(#" + std::to_string(o->handle) + ")";
      trace_.calls.push_back(std::move(f));
    }
  } else if (n == "sync" || n == "syncfs") {
    FileCall f;
    f.kind = FileCall::Kind::SyncAll;
    f.text = n + "()";
    trace_.calls.push_back(std::move(f));
  } else if (n == "rename") {
    nameChange(c, FileCall::Kind::Rename, pathFrom("", arg(0)), pathFrom("", arg(1)));
  } else if (n == "renameat" || n == "renameat2") {
    FileCall::Kind kind =
        Has(arg(4), "RENAME_EXCHANGE") ? FileCall::Kind::Exchange : FileCall::Kind::Rename;
    if (Has(arg(4), "RENAME_WHITEOUT")) unmodelled(c, "RENAME_WHITEOUT");
    nameChange(c, kind, pathFrom(arg(0), arg(1)), pathFrom(arg(2), arg(3)));
  } else if (n == "link") {
    nameChange(c, FileCall::Kind::Link, pathFrom("", arg(0)), pathFrom("", arg(1)));
  } else if (n == "linkat") {
    if (Has(arg(4), "AT_EMPTY_PATH")) {
      Open* o = openOf(arg(0));
      std::optional<std::string> to = pathFrom(arg(2), arg(3));
      if (o == nullptr || !to) {
        if (to && tracked(*to)) unmodelled(c, "of a descriptor that is not followed");
        return;
      }
      FileCall f;
      f.kind = FileCall::Kind::Link;
      f.handle = o->handle;
      f.newPath = *to;
      f.text = "linkat(#" + std::to_string(o->handle) + ", " + shortName(*to) + ")";
      trace_.calls.push_back(std::move(f));
    } else {
      nameChange(c, FileCall::Kind::Link, pathFrom(arg(0), arg(1)), pathFrom(arg(2), arg(3)));
    }
  } else if (n == "unlink") {
    nameChange(c, FileCall::Kind::Unlink, pathFrom("", arg(0)), std::nullopt);
  } else if (n == "unlinkat") {
    std::optional<std::string> path = pathFrom(arg(0), arg(1));
    if (Has(arg(2), "AT_REMOVEDIR")) {
      if (path && tracked(*path)) unmodelled(c, shortName(*path));
      return;
    }
    nameChange(c, FileCall::Kind::Unlink, path, std::nullopt);
  } else if (n == "mkdir" || n == "rmdir" || n == "symlink" || n == "mknod" || n == "truncate") {
    std::optional<std::string> path = pathFrom("", n == "symlink" ? arg(1) : arg(0));
    if (path && tracked(*path)) unmodelled(c, shortName(*path));
  } else if (n == "mkdirat" || n == "mknodat") {
    std::optional<std::string> path = pathFrom(arg(0), arg(1));
    if (path && tracked(*path)) unmodelled(c, shortName(*path));
  } else if (n == "symlinkat") {
    std::optional<std::string> path = pathFrom(arg(1), arg(2));
    if (path && tracked(*path)) unmodelled(c, shortName(*path));
  } else if (n == "fallocate" || n == "copy_file_range" || n == "sendfile" || n == "splice" ||
             n == "msync" || (n == "mmap" && Has(arg(3), "MAP_SHARED"))) {
    for (const std::string& x : a)
      if (Open* o = openOf(x)) unmodelled(c, "on #" + std::to_string(o->handle));
  } else if (n == "chdir" || n == "fchdir") {
    unmodelled(c, "(the working directory changed)");
  }
}

}  // namespace

FileCallTrace ReadFileCalls(std::string_view log, const std::vector<std::string>& directories,
                            const std::string& workingDirectory) {
  Reader reader(directories, workingDirectory);
  std::map<std::string, std::string> unfinished;  // by process number
  std::istringstream in{std::string(log)};
  for (std::string line; std::getline(in, line);) {
    std::string pid;
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits > 0 && digits < line.size() && line[digits] == ' ') {
      pid = line.substr(0, digits);
      line.erase(0, line.find_first_not_of(' ', digits));
    }
    if (line.rfind("<... ", 0) == 0) {
      size_t resumed = line.find(" resumed>");
      auto it = unfinished.find(pid);
      if (resumed == std::string::npos || it == unfinished.end()) continue;
      line = it->second + line.substr(resumed + 9);
      unfinished.erase(it);
    }
    const std::string cut = " <unfinished ...>";
    if (line.size() > cut.size() && line.compare(line.size() - cut.size(), cut.size(), cut) == 0) {
      unfinished[pid] = line.substr(0, line.size() - cut.size());
      continue;
    }
    if (std::optional<Call> call = ParseCall(line)) reader.take(*call);
  }
  return reader.result();
}

}  // namespace peltori::testing
