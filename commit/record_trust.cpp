/*
 * Turns what is on disk into the facts healing decides from. ReadRecordFile takes the owner list
 * TrustedOwners built, checks the file's kind, links and owner, then parses it and lets
 * RecordFormsHold compare its names with the bank's. LookAtFile then describes a bank file or one
 * the record names by size, checksum and identity. Both readers only ever raise the caller's
 * `failed`, never clear it, so one flag can gather several looks; a refusal such as EACCES leaves
 * it alone, since that is an answer about the file.
 */
#include "commit/record_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "commit/crc32.h"
#include "commit/save_file_names.h"

namespace peltori {

namespace {

// A record is far smaller; anything larger is no record of this program.
constexpr size_t RecordLimit = 1 << 16;

// Exactly 16 lowercase hex digits; the empty id IdOfRecordName gives for another form fails here
// too.
bool SaveId(std::string_view id) {
  return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The id of "<nameFile>.<id>.save", when the name has that form.
std::string_view IdOfRecordName(std::string_view recordName, std::string_view nameFile) {
  constexpr std::string_view Suffix = ".save";
  // The length test comes first: it demands at least one character of id and keeps the index of
  // the dot in range. For "PELNAM.0123456789abcdef.save" (28 characters) the id starts at 7 and
  // runs 28 - 6 - 1 - 5 = 16.
  if (recordName.size() <= nameFile.size() + 1 + Suffix.size() ||
      recordName.substr(0, nameFile.size()) != nameFile || recordName[nameFile.size()] != '.' ||
      recordName.substr(recordName.size() - Suffix.size()) != Suffix)
    return {};
  return recordName.substr(nameFile.size() + 1,
                           recordName.size() - nameFile.size() - 1 - Suffix.size());
}

// An error that tells what a file is to this user (one it may not read, a
// link), not that the look failed.
bool Refused(int error) { return error == EACCES || error == EPERM || error == ELOOP; }

// A file recorded as absent has no size to exceed the limit.
bool AtMost(const FileFacts& facts, std::uint64_t largest) {
  return !facts || facts->size <= largest;
}

DirectoryIdentity IdentityOf(const BankPlace::File& file) {
  return {static_cast<std::uint64_t>(file.device), static_cast<std::uint64_t>(file.inode)};
}

}  // namespace

bool RecordFormsHold(const ParsedRecord& record, std::string_view recordName,
                     std::string_view nameFile, std::string_view valueFile) {
  std::string_view id = IdOfRecordName(recordName, nameFile);
  if (!SaveId(id)) return false;
  // For these states the name's form is the whole test; the plan is not looked at.
  if (record.state == RecordState::NotARecord || record.state == RecordState::Torn) return true;
  const SavePlan& plan = record.plan;
  namespace names = save_file_names;
  if (plan.id != id || plan.nameFile != nameFile || plan.valueFile != valueFile ||
      plan.nameTemporary != names::Temporary(nameFile, id) ||
      (plan.secondName && *plan.secondName != names::SecondName(nameFile, id)) ||
      (plan.valueTemporary && *plan.valueTemporary != names::Temporary(valueFile, id)))
    return false;
  // Step 1 alone is judged by names only; the size limits apply once step 2 is whole.
  if (record.state != RecordState::Step2Whole) return true;
  return AtMost(record.contents.newNameFile, LargestNameFile) &&
         AtMost(record.contents.newValueFile, LargestValueFile);
}

// The list may hold an owner twice, which is harmless to a membership search. The owner of PELNAM
// is read through a link, so it is the target's, and is left out when the stat fails.
std::vector<std::uint32_t> TrustedOwners(const BankPlace& place) {
  std::vector<std::uint32_t> owners = {static_cast<std::uint32_t>(::geteuid()), 0};
  const BankPlace::File& names = place.nameFile();
  struct stat st {};
  if (names.directory >= 0 && place.files().statAt(names.directory, names.name.c_str(), st, 0) == 0)
    owners.push_back(static_cast<std::uint32_t>(st.st_uid));
  return owners;
}

FoundRecord ReadRecordFile(const BankPlace& place, const std::string& name,
                           const std::vector<std::uint32_t>& trusted, bool& failed) {
  const BankPlace::File& names = place.nameFile();
  FileSystem& files = place.files();
  FoundRecord found{IdentityOf(names), name, {}};
  found.valueDirectory = IdentityOf(place.valueFile());
  // Clears the parsed record but keeps the name, directories and any owner already noted, so a
  // rejected file can still be reported.
  auto reject = [&](RecordRejection why) {
    found.record = ParsedRecord{};
    found.rejection = why;
    return found;
  };
  // A look that fails for another reason than what the file is leaves
  // what it says unknown.
  auto unknown = [&] {
    failed = true;
    return reject(RecordRejection::Unreadable);
  };
  struct stat named {};
  if (files.statAt(names.directory, name.c_str(), named, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? reject(RecordRejection::Gone) : unknown();
  if (!S_ISREG(named.st_mode)) return reject(RecordRejection::NotRegular);
  // O_NONBLOCK keeps the open from waiting if the name has become a FIFO since the stat.
  int fd = files.openAt(names.directory, name.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENOENT) return reject(RecordRejection::Gone);
    if (Refused(errno)) return reject(RecordRejection::Unreadable);
    return unknown();
  }
  struct stat st {};
  RecordRejection why = RecordRejection::None;
  if (files.statOf(fd, st) != 0) {
    files.close(fd);
    return unknown();
  }
  // The name may have been given to another file between the stat and the open; device and inode
  // must agree before the descriptor's links and owner are judged.
  if (st.st_dev != named.st_dev || st.st_ino != named.st_ino || !S_ISREG(st.st_mode))
    why = RecordRejection::NotRegular;
  else if (st.st_nlink != 1)
    why = RecordRejection::Linked;
  else if (std::find(trusted.begin(), trusted.end(), static_cast<std::uint32_t>(st.st_uid)) ==
           trusted.end())
    why = RecordRejection::Owner;
  found.owner = static_cast<std::uint32_t>(st.st_uid);
  std::string bytes;
  char block[4096];
  // Reading stops once the limit is passed, so at most one block beyond it is held: 65536 + 4096
  // bytes.
  while (why == RecordRejection::None && bytes.size() <= RecordLimit) {
    ssize_t n = files.read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    bytes.append(block, static_cast<size_t>(n));
  }
  files.close(fd);
  if (why != RecordRejection::None) return reject(why);
  found.record = ParseSaveRecord(bytes);
  if (!RecordFormsHold(found.record, name, names.name, place.valueFile().name))
    return reject(RecordRejection::Form);
  return found;
}

SeenFile LookAtFile(const BankPlace& place, const BankPlace::File& where, const std::string& name,
                    bool followLink, const std::vector<std::uint64_t>* sizes, bool& failed) {
  FileSystem& files = place.files();
  // No directory handle means nothing could be looked at: unreadable, without raising `failed`.
  if (where.directory < 0) return SeenFile::unreadable();
  struct stat named {};
  if (files.statAt(where.directory, name.c_str(), named, followLink ? 0 : AT_SYMLINK_NOFOLLOW) !=
      0) {
    // When links are followed, one whose target is missing counts as absent too.
    if (errno == ENOENT) return SeenFile::absent();
    failed = failed || !Refused(errno);
    return SeenFile::unreadable();
  }
  // Stays unreadable until every step has succeeded, so an early return can match no contents.
  SeenFile seen = SeenFile::unreadable();
  seen.plain = false;
  seen.owner = static_cast<std::uint32_t>(named.st_uid);
  if (!S_ISREG(named.st_mode)) return seen;
  int fd = files.openAt(where.directory, name.c_str(),
                        O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW), 0);
  if (fd < 0) {
    if (errno == ENOENT) return SeenFile::absent();
    failed = failed || !Refused(errno);
    return seen;
  }
  struct stat st {};
  bool ok = files.statOf(fd, st) == 0;
  failed = failed || !ok;
  ok = ok && S_ISREG(st.st_mode);
  if (ok) {
    // A file swapped in between the stat and the open is still described, but not as plain, which
    // bars it from being put in place or removed.
    seen.plain = st.st_dev == named.st_dev && st.st_ino == named.st_ino;
    seen.links = static_cast<std::uint64_t>(st.st_nlink);
    seen.owner = static_cast<std::uint32_t>(st.st_uid);
    seen.device = static_cast<std::uint64_t>(st.st_dev);
    seen.inode = static_cast<std::uint64_t>(st.st_ino);
    seen.contents.size = static_cast<std::uint64_t>(st.st_size);
  }
  // A file whose size is none the record gives is judged by its size alone.
  const bool summed = ok && (sizes == nullptr || std::find(sizes->begin(), sizes->end(),
                                                           seen.contents.size) != sizes->end());
  std::uint32_t crc = Crc32({});
  std::uint64_t read = 0;
  char block[65536];
  while (summed) {
    ssize_t n = files.read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n < 0) failed = true;
    if (n <= 0) break;
    crc = Crc32Update(crc, std::string_view(block, static_cast<size_t>(n)));
    read += static_cast<std::uint64_t>(n);
  }
  files.close(fd);
  if (!ok) return seen;
  seen.kind = SeenFile::Kind::Present;
  // The size is the count of bytes summed, not the earlier stat's, so size and checksum describe
  // the same bytes even if the file grew meanwhile: 100 by stat but 120 read gives 120.
  if (summed) seen.contents = {read, crc};
  return seen;
}

}  // namespace peltori
