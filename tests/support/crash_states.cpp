#include "support/crash_states.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "recio/file_paths.h"

namespace peltori::testing {

const char* ModelName(CrashModel model) {
  switch (model) {
    case CrashModel::Ordered: return "ordered";
    case CrashModel::PerDirectory: return "per directory";
    case CrashModel::WeakestPosix: return "weakest POSIX";
  }
  return "?";
}

namespace {

// A set of changes not yet durable is tried whole for each of its subsets:
// past this many, the states would be too many to start each.
constexpr size_t MostOpenChanges = 16;

using Key = std::pair<std::string, std::string>;  // directory, name

struct Entry {
  int inode = -1;
  std::string linkTarget;
};

// A change of a file's bytes: a write at `offset`, or a cut to `offset`.
struct DataChange {
  bool cut = false;
  long long offset = 0;
  std::string bytes;
};

std::string Applied(std::string content, const DataChange& c, size_t take) {
  if (c.cut) {
    content.resize(static_cast<size_t>(c.offset), '\0');
    return content;
  }
  size_t at = static_cast<size_t>(c.offset);
  if (content.size() < at + take) content.resize(std::max(content.size(), at + take), '\0');
  content.replace(at, take, c.bytes, 0, take);
  return content;
}

struct Inode {
  std::string durable;
  std::string current;
  std::vector<DataChange> pending;  // since the last flush
  std::string home;                 // the directory it was made in
  int madeBy = -1;                  // the change that made it, if the run did
  size_t pendingBytes() const {
    size_t n = 0;
    for (const DataChange& c : pending) n += c.bytes.size();
    return n;
  }
  // The durable bytes and the first `budget` unflushed bytes after them.
  std::string withPrefix(size_t budget) const {
    std::string s = durable;
    for (const DataChange& c : pending) {
      if (c.cut) {
        s = Applied(s, c, 0);
        continue;
      }
      size_t take = std::min(budget, c.bytes.size());
      if (take == 0) break;
      s = Applied(s, c, take);
      budget -= take;
      if (take < c.bytes.size()) break;
    }
    return s;
  }
};

// A change of names: what it did, and what the crash states need of it.
struct NameChange {
  FileCall::Kind kind = FileCall::Kind::Open;  // Open: a file made
  Key from, to;
  int inode = -1;  // Open, and Link from a descriptor: the file
  std::vector<std::string> directories;
  std::vector<size_t> dependsOn;
  std::string text;
};

// A flush that made name changes durable: those before `before` in
// `directory` ("" : in every directory). `byFile`: the flush of a file,
// which commits its directory's journal but makes no name durable by itself.
struct Flush {
  size_t before = 0;
  std::string directory;
  bool byFile = false;
};

class Replay {
 public:
  Replay(const Tree& before, const std::vector<std::string>& directories)
      : directories_(directories) {
    for (const TreeName& n : before.names) {
      Entry e;
      e.linkTarget = n.linkTarget;
      if (n.inode >= 0) {
        if (!inodeOf_.count(n.inode)) {
          inodeOf_[n.inode] = static_cast<int>(inodes_.size());
          Inode i;
          auto c = before.contents.find(n.inode);
          i.durable = i.current = c != before.contents.end() ? c->second : std::string();
          i.home = n.directory;
          inodes_.push_back(i);
        }
        e.inode = inodeOf_[n.inode];
      }
      initial_[{n.directory, n.name}] = e;
    }
    names_ = initial_;
  }

  // Applies one call; false (with `error` set) when the call cannot have
  // happened on the state replayed so far.
  bool take(const FileCall& call, std::string& error);

  void generate(CrashModel model, const std::string& moment, CrashStates& out,
                std::set<std::string>& seen) const;

 private:
  bool isDirectory(const std::string& path) const {
    return std::find(directories_.begin(), directories_.end(), path) != directories_.end();
  }
  void addChange(NameChange c, const std::vector<Key>& reads, const std::vector<Key>& changes);
  std::vector<std::vector<bool>> keptSets(CrashModel model, std::string& error) const;
  bool closed(const std::vector<bool>& kept) const {
    for (size_t k = 0; k < changes_.size(); ++k)
      if (kept[k])
        for (size_t d : changes_[k].dependsOn)
          if (!kept[d]) return false;
    return true;
  }
  std::optional<std::map<Key, Entry>> namesAfter(const std::vector<bool>& kept) const;

  std::vector<std::string> directories_;
  std::map<int, int> inodeOf_;  // the caller's inode numbers to ours
  std::map<Key, Entry> initial_;
  std::map<Key, Entry> names_;  // as the run left them so far
  std::vector<Inode> inodes_;
  std::map<int, int> handleInode_;           // open files
  std::map<int, std::string> handleFolder_;  // open directories
  std::vector<NameChange> changes_;
  std::map<Key, size_t> lastChange_;
  std::vector<Flush> flushes_;
};

Key KeyOf(const std::string& path) { return {DirectoryOf(path), BaseNameOf(path)}; }

// A change depends on the last earlier change of each name it reads (a
// link's source) or changes (a rename's source and target, a removal, a
// new name), and a link by descriptor on the change that made its file.
void Replay::addChange(NameChange c, const std::vector<Key>& reads,
                       const std::vector<Key>& changed) {
  std::set<size_t> deps;
  for (const Key& k : reads) {
    auto it = lastChange_.find(k);
    if (it != lastChange_.end()) deps.insert(it->second);
  }
  for (const Key& k : changed) {
    auto it = lastChange_.find(k);
    if (it != lastChange_.end()) deps.insert(it->second);
  }
  if (c.kind == FileCall::Kind::Link && c.inode >= 0 && inodes_[c.inode].madeBy >= 0)
    deps.insert(static_cast<size_t>(inodes_[c.inode].madeBy));
  c.dependsOn.assign(deps.begin(), deps.end());
  for (const Key& k : changed) {
    lastChange_[k] = changes_.size();
    if (std::find(c.directories.begin(), c.directories.end(), k.first) == c.directories.end())
      c.directories.push_back(k.first);
  }
  changes_.push_back(std::move(c));
}

bool Replay::take(const FileCall& call, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = call.text + ": " + why;
    return false;
  };
  auto inodeOfHandle = [&](int handle) -> Inode* {
    auto it = handleInode_.find(handle);
    return it == handleInode_.end() ? nullptr : &inodes_[static_cast<size_t>(it->second)];
  };
  switch (call.kind) {
    case FileCall::Kind::Open: {
      if (isDirectory(call.path)) {
        handleFolder_[call.handle] = call.path;
        return true;
      }
      Key key = KeyOf(call.path);
      auto it = names_.find(key);
      if (it != names_.end()) {
        // A link itself (O_PATH | O_NOFOLLOW) is opened only to be looked at.
        if (it->second.inode < 0) return true;
        handleInode_[call.handle] = it->second.inode;
        if (call.truncate) {
          Inode& i = inodes_[static_cast<size_t>(it->second.inode)];
          DataChange cut{true, 0, {}};
          i.current = Applied(i.current, cut, 0);
          i.pending.push_back(cut);
        }
        return true;
      }
      if (!call.create) return fail("no such file");
      Inode i;
      i.home = key.first;
      i.madeBy = static_cast<int>(changes_.size());
      int id = static_cast<int>(inodes_.size());
      inodes_.push_back(i);
      names_[key] = Entry{id, {}};
      handleInode_[call.handle] = id;
      NameChange c;
      c.kind = FileCall::Kind::Open;
      c.to = key;
      c.inode = id;
      c.text = call.text;
      addChange(c, {}, {key});
      return true;
    }
    case FileCall::Kind::Write:
    case FileCall::Kind::Truncate: {
      Inode* i = inodeOfHandle(call.handle);
      if (i == nullptr) return fail("no open file");
      DataChange c{call.kind == FileCall::Kind::Truncate, call.offset, call.bytes};
      if (!c.cut && c.offset < 0) c.offset = static_cast<long long>(i->current.size());
      i->current = Applied(i->current, c, c.bytes.size());
      i->pending.push_back(c);
      return true;
    }
    case FileCall::Kind::Sync: {
      auto folder = handleFolder_.find(call.handle);
      if (folder != handleFolder_.end()) {
        flushes_.push_back({changes_.size(), folder->second, false});
        return true;
      }
      Inode* i = inodeOfHandle(call.handle);
      if (i == nullptr) return fail("no open file");
      i->durable = i->current;
      i->pending.clear();
      if (!call.dataOnly) flushes_.push_back({changes_.size(), i->home, true});
      return true;
    }
    case FileCall::Kind::SyncAll:
      for (Inode& i : inodes_) {
        i.durable = i.current;
        i.pending.clear();
      }
      flushes_.push_back({changes_.size(), "", false});
      return true;
    case FileCall::Kind::Close:
      handleInode_.erase(call.handle);
      handleFolder_.erase(call.handle);
      return true;
    case FileCall::Kind::Link: {
      Key to = KeyOf(call.newPath);
      if (names_.count(to)) return fail("the new name exists");
      NameChange c;
      c.kind = FileCall::Kind::Link;
      c.to = to;
      c.text = call.text;
      std::vector<Key> reads;
      if (call.handle >= 0) {
        auto it = handleInode_.find(call.handle);
        if (it == handleInode_.end()) return fail("no open file");
        c.inode = it->second;
      } else {
        c.from = KeyOf(call.path);
        auto it = names_.find(c.from);
        if (it == names_.end()) return fail("no such file");
        reads.push_back(c.from);
      }
      names_[to] = call.handle >= 0 ? Entry{c.inode, {}} : names_[c.from];
      addChange(c, reads, {to});
      return true;
    }
    case FileCall::Kind::Rename:
    case FileCall::Kind::Exchange: {
      Key from = KeyOf(call.path), to = KeyOf(call.newPath);
      auto f = names_.find(from);
      if (f == names_.end()) return fail("no such file");
      auto t = names_.find(to);
      bool exchange = call.kind == FileCall::Kind::Exchange;
      if (exchange && t == names_.end()) return fail("no file to exchange with");
      // Two names of one file: the rename does nothing.
      if (!exchange && t != names_.end() && t->second.inode >= 0 &&
          t->second.inode == f->second.inode)
        return true;
      Entry moved = f->second;
      if (exchange) {
        f->second = t->second;
        t->second = moved;
      } else {
        names_.erase(f);
        names_[to] = moved;
      }
      NameChange c;
      c.kind = call.kind;
      c.from = from;
      c.to = to;
      c.text = call.text;
      addChange(c, {}, {from, to});
      return true;
    }
    case FileCall::Kind::Unlink: {
      Key key = KeyOf(call.path);
      if (!names_.erase(key)) return fail("no such file");
      NameChange c;
      c.kind = FileCall::Kind::Unlink;
      c.from = key;
      c.text = call.text;
      addChange(c, {}, {key});
      return true;
    }
  }
  return true;
}

std::vector<std::vector<bool>> Replay::keptSets(CrashModel model, std::string& error) const {
  const size_t n = changes_.size();
  std::vector<std::vector<bool>> sets;
  auto lastFlushOf = [&](const std::string& directory, bool filesCount) {
    size_t last = 0;
    for (const Flush& f : flushes_)
      if ((f.directory.empty() || f.directory == directory || model == CrashModel::Ordered) &&
          (filesCount || !f.byFile))
        last = std::max(last, f.before);
    return last;
  };
  if (model == CrashModel::Ordered) {
    for (size_t p = lastFlushOf("", true); p <= n; ++p) {
      std::vector<bool> kept(n, false);
      std::fill(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(p), true);
      sets.push_back(kept);
    }
    return sets;
  }
  if (model == CrashModel::PerDirectory) {
    // Each directory's changes in order; a prefix of each.
    std::vector<std::vector<size_t>> of(directories_.size());
    std::vector<size_t> least(directories_.size(), 0);
    for (size_t d = 0; d < directories_.size(); ++d) {
      size_t durable = lastFlushOf(directories_[d], true);
      for (size_t k = 0; k < n; ++k) {
        const auto& ds = changes_[k].directories;
        if (std::find(ds.begin(), ds.end(), directories_[d]) == ds.end()) continue;
        of[d].push_back(k);
        if (k < durable) least[d] = of[d].size();
      }
    }
    std::vector<size_t> length = least;
    for (;;) {
      std::vector<int> times(n, 0);
      for (size_t d = 0; d < of.size(); ++d)
        for (size_t i = 0; i < length[d]; ++i) ++times[of[d][i]];
      std::vector<bool> kept(n, false);
      bool whole = true;  // a change of two directories is in both prefixes or in neither
      for (size_t k = 0; k < n; ++k) {
        kept[k] = times[k] > 0;
        if (kept[k] && times[k] != static_cast<int>(changes_[k].directories.size())) whole = false;
      }
      if (whole) sets.push_back(kept);
      size_t d = 0;
      for (; d < of.size(); ++d) {
        if (length[d] < of[d].size()) {
          ++length[d];
          break;
        }
        length[d] = least[d];
      }
      if (d == of.size()) break;
    }
    return sets;
  }
  // WeakestPosix: durable once each of its directories was flushed after it.
  std::vector<bool> forced(n, false);
  for (size_t k = 0; k < n; ++k) {
    bool all = true;
    for (const std::string& d : changes_[k].directories) all = all && lastFlushOf(d, false) > k;
    forced[k] = all;
  }
  for (size_t k = n; k-- > 0;)
    if (forced[k])
      for (size_t d : changes_[k].dependsOn) forced[d] = true;
  std::vector<size_t> open;
  for (size_t k = 0; k < n; ++k)
    if (!forced[k]) open.push_back(k);
  if (open.size() > MostOpenChanges) {
    error = std::to_string(open.size()) + " changes of names not yet durable at once; at most " +
            std::to_string(MostOpenChanges) + " are tried";
    return sets;
  }
  for (unsigned long mask = 0; mask < (1ul << open.size()); ++mask) {
    std::vector<bool> kept = forced;
    for (size_t i = 0; i < open.size(); ++i)
      if (mask & (1ul << i)) kept[open[i]] = true;
    sets.push_back(kept);
  }
  return sets;
}

std::optional<std::map<Key, Entry>> Replay::namesAfter(const std::vector<bool>& kept) const {
  std::map<Key, Entry> names = initial_;
  for (size_t k = 0; k < changes_.size(); ++k) {
    if (!kept[k]) continue;
    const NameChange& c = changes_[k];
    switch (c.kind) {
      case FileCall::Kind::Open: names[c.to] = Entry{c.inode, {}}; break;
      case FileCall::Kind::Link:
        if (c.inode >= 0) {
          names[c.to] = Entry{c.inode, {}};
        } else {
          auto it = names.find(c.from);
          if (it == names.end()) return std::nullopt;
          names[c.to] = it->second;
        }
        break;
      case FileCall::Kind::Rename: {
        auto it = names.find(c.from);
        if (it == names.end()) return std::nullopt;
        Entry moved = it->second;
        names.erase(it);
        names[c.to] = moved;
        break;
      }
      case FileCall::Kind::Exchange: {
        auto f = names.find(c.from), t = names.find(c.to);
        if (f == names.end() || t == names.end()) return std::nullopt;
        std::swap(f->second, t->second);
        break;
      }
      case FileCall::Kind::Unlink: names.erase(c.from); break;
      default: break;
    }
  }
  return names;
}

std::string Shortened(const Key& key) { return BaseNameOf(key.first) + "/" + key.second; }

void Replay::generate(CrashModel model, const std::string& moment, CrashStates& out,
                      std::set<std::string>& seen) const {
  std::string error;
  std::vector<std::vector<bool>> sets = keptSets(model, error);
  if (!error.empty() && out.error.empty()) out.error = moment + ": " + error;
  for (const std::vector<bool>& kept : sets) {
    if (!closed(kept)) continue;
    std::optional<std::map<Key, Entry>> names = namesAfter(kept);
    if (!names) continue;
    std::string lost;
    for (size_t k = 0; k < changes_.size(); ++k)
      if (!kept[k]) lost += (lost.empty() ? "" : ", ") + changes_[k].text;

    // The files that can be reached and have unflushed bytes, with their
    // names, and the cuts of each.
    std::vector<int> cutFiles;
    std::map<int, std::string> firstName;
    for (const auto& [key, entry] : *names) {
      if (entry.inode < 0 || firstName.count(entry.inode)) continue;
      firstName[entry.inode] = Shortened(key);
      if (!inodes_[static_cast<size_t>(entry.inode)].pending.empty())
        cutFiles.push_back(entry.inode);
    }
    std::vector<std::vector<std::pair<std::string, std::string>>> choices;  // bytes, said
    for (int id : cutFiles) {
      const Inode& i = inodes_[static_cast<size_t>(id)];
      size_t unflushed = i.pendingBytes();
      std::vector<std::pair<std::string, std::string>> c;
      auto add = [&](std::string bytes, const std::string& said) {
        for (const auto& x : c)
          if (x.first == bytes) return;
        c.emplace_back(std::move(bytes), firstName[id] + said);
      };
      add(i.durable, " without its " + std::to_string(unflushed) + " unflushed bytes");
      add(i.withPrefix(unflushed / 2), " with " + std::to_string(unflushed / 2) + " of its " +
                                           std::to_string(unflushed) + " unflushed bytes");
      add(i.current, " with all its unflushed bytes");
      choices.push_back(std::move(c));
    }
    std::vector<size_t> pick(choices.size(), 0);
    for (;;) {
      Tree tree;
      std::string cuts;
      std::map<int, int> number;  // inodes numbered in order of their first name
      std::string key;
      for (const auto& [name, entry] : *names) {
        TreeName t{name.first, name.second, entry.inode, entry.linkTarget};
        if (entry.inode >= 0) {
          auto [it, fresh] = number.emplace(entry.inode, static_cast<int>(number.size()));
          std::string bytes = inodes_[static_cast<size_t>(entry.inode)].current;
          auto c = std::find(cutFiles.begin(), cutFiles.end(), entry.inode);
          if (c != cutFiles.end()) {
            size_t at = static_cast<size_t>(c - cutFiles.begin());
            bytes = choices[at][pick[at]].first;
          } else {
            bytes = inodes_[static_cast<size_t>(entry.inode)].durable;
          }
          t.inode = it->second;
          if (fresh) tree.contents[t.inode] = bytes;
          key += name.first + '\0' + name.second + '\0' + std::to_string(t.inode) + '\0' +
                 (fresh ? bytes : std::string()) + '\1';
        } else {
          key += name.first + '\0' + name.second + "\0->" + entry.linkTarget + '\1';
        }
        tree.names.push_back(t);
      }
      for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].size() > 1) cuts += (cuts.empty() ? "" : "; ") + choices[i][pick[i]].second;
      ++out.generated;
      if (seen.insert(key).second) {
        std::string how = moment;
        if (!lost.empty()) how += "; lost: " + lost;
        if (!cuts.empty()) how += "; " + cuts;
        out.states.push_back({std::move(tree), how});
      }
      size_t i = 0;
      for (; i < choices.size(); ++i) {
        if (++pick[i] < choices[i].size()) break;
        pick[i] = 0;
      }
      if (i == choices.size()) break;
    }
  }
}

}  // namespace

CrashStates GenerateCrashStates(const Tree& before, const std::vector<std::string>& directories,
                                const std::vector<FileCall>& calls, CrashModel model,
                                CrashMoments moments) {
  CrashStates out;
  Replay replay(before, directories);
  std::set<std::string> seen;
  if (moments == CrashMoments::Every) {
    replay.generate(model, "before the run", out, seen);
    out.crashPoints = 1;
  }
  for (size_t i = 0; i < calls.size(); ++i) {
    std::string error;
    if (!replay.take(calls[i], error)) {
      out.error = "call " + std::to_string(i + 1) + ", " + error;
      return out;
    }
    if (moments == CrashMoments::AtTheEnd) continue;
    // Calls that change nothing on the disk give no new moment.
    FileCall::Kind k = calls[i].kind;
    if (k == FileCall::Kind::Close) continue;
    if (k == FileCall::Kind::Open && !calls[i].create && !calls[i].truncate) continue;
    ++out.crashPoints;
    replay.generate(model,
                    "cut after call " + std::to_string(i + 1) + " of " +
                        std::to_string(calls.size()) + ", " + calls[i].text,
                    out, seen);
    if (!out.error.empty()) return out;
  }
  if (moments == CrashMoments::AtTheEnd) {
    out.crashPoints = 1;
    replay.generate(model, "cut at the end", out, seen);
  }
  return out;
}

}  // namespace peltori::testing
