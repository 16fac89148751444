// The record of one save, "<PELNAM>.<id>.save" beside the real PELNAM: what
// the healing at the next start believes, and nothing else.
//
// A save writes it in two steps, each flushed to disk before the save goes
// on:
//   step 1, before any other file of the save exists: the names of every
//     file the save will make and the identity of the directories they are
//     made in (SavePlan), closed by a check line;
//   step 2, appended once the temporaries are written and flushed, before
//     the first rename: the size and checksum of the old and the new PELNAM
//     and PELDAT (SaveContents), closed by a check line whose checksum
//     covers the whole record.
// Each check line is the last line of its step: a record cut anywhere
// before the end of that line (the cut a crash leaves of a file being
// written) or changed anywhere before it fails the check, so the step
// counts as not whole; a file that does not begin as the first line does
// (as far as it goes) is no record at all. Trailing zero bytes (a file
// system may extend a file over blocks whose data never reached the disk)
// are no part of the text.
//
// The text is plain, one fact to a line, LF line ends:
//   record  = step1 step2
//   step1   = "PELTORI save record 1" LF
//             "id " word LF
//             "name-directory " number " " number LF     (device, inode)
//             "value-directory " number " " number LF
//             "name-file " name LF                        (the real PELNAM)
//             "name-temporary " name LF
//             "name-second-name " (name | "none") LF
//             "value-file " name LF                       (the real PELDAT)
//             "value-temporary " (name | "none") LF
//             "step-1-crc32 " crc LF
//   step2   = "old-name-file " facts LF
//             "new-name-file " facts LF
//             "old-value-file " facts LF
//             "new-value-file " facts LF
//             "record-crc32 " crc LF
//   facts   = "absent" | number " " crc                   (size, checksum)
//   number  = "0" | digit19 { digit }                      (at most 2^64-1)
//   crc     = 8 lowercase hexadecimal digits: the CRC-32 (crc32.h) of every
//             byte of the record before this line
//   word    = 1 or more of the characters "!" to "~" but "%"
//   name    = a bare file name, each byte outside "!" to "~" and each "%"
//             written as "%" and two uppercase hexadecimal digits
// A name is never empty, ".", "..", holds no "/" and is neither the real
// PELNAM's nor the real PELDAT's name: a record that says otherwise is no
// whole step 1, so healing never removes a bank file by a record's word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace peltori {

// A directory as the system identifies it (st_dev, st_ino).
struct DirectoryIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const DirectoryIdentity&) const = default;
};

// Step 1: the files a save will make. PELNAM's temporary, its second name
// and the record itself are made in the directory of the real PELNAM;
// PELDAT's temporary in the directory of the real PELDAT.
struct SavePlan {
  std::string id;
  DirectoryIdentity nameDirectory;
  DirectoryIdentity valueDirectory;
  std::string nameFile;  // the bare name of the real PELNAM
  std::string nameTemporary;
  std::optional<std::string> secondName;      // none: the file system has no hard links
  std::string valueFile;                      // the bare name of the real PELDAT
  std::optional<std::string> valueTemporary;  // none: a save of 0 materials makes no PELDAT
  bool operator==(const SavePlan&) const = default;
};

// What is known of a file's contents.
struct FileContents {
  std::uint64_t size = 0;
  std::uint32_t crc32 = 0;
  bool operator==(const FileContents&) const = default;
};
// A file that does not exist: std::nullopt.
using FileFacts = std::optional<FileContents>;

// The size and checksum of a file's contents.
FileContents ContentsOf(std::string_view bytes);

// Step 2: the bank files before and after the save. A save of 0 materials
// makes no PELDAT: its newValueFile is absent, and PELDAT stays as it was.
struct SaveContents {
  FileFacts oldNameFile;
  FileFacts newNameFile;
  FileFacts oldValueFile;
  FileFacts newValueFile;
  bool operator==(const SaveContents&) const = default;
};

// "PELNAM.<id>.save" for the real PELNAM's bare name `nameFile`.
std::string SaveRecordName(std::string_view nameFile, std::string_view id);

// The text of step 1, the whole record's first part.
std::string SaveRecordStep1(const SavePlan& plan);
// The text of step 2, to be appended to `step1` (the text SaveRecordStep1
// gave): its check line covers both.
std::string SaveRecordStep2(std::string_view step1, const SaveContents& contents);

// How much of a record a file holds.
enum class RecordState {
  NotARecord,  // its first bytes are not the first line's: no save wrote it
  Torn,        // step 1 not whole: no other file of the save can exist yet
  Step1Whole,  // the renames never began
  Step2Whole,
};

struct ParsedRecord {
  RecordState state = RecordState::NotARecord;
  SavePlan plan;          // from Step1Whole on
  SaveContents contents;  // at Step2Whole
};

// Reads a record file's whole contents.
ParsedRecord ParseSaveRecord(std::string_view bytes);

}  // namespace peltori
