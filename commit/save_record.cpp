/*
 * Turns a save's plan and file checksums into the record's text and reads that text back, judging
 * how much of it is whole. The writers build each step from lines of a key, a blank and a value,
 * and AddCheckLine closes it. ParseSaveRecord walks the same lines through one Lines cursor,
 * ParseStep1 before ParseStep2, so the order of keys in writer and reader must change together.
 * Nothing here touches a file; the caller supplies and stores the bytes.
 */
#include "commit/save_record.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "commit/crc32.h"

namespace peltori {

namespace {

constexpr std::string_view FirstLine = "PELTORI save record 1\n";
constexpr char HexDigits[] = "0123456789ABCDEF";

bool Printable(unsigned char c) { return c >= '!' && c <= '~'; }

// Escaping keeps any byte of a file name on one line: "A B%" becomes "A%20B%25". The percent sign
// is escaped too, or ParseName would take it for the start of an escape. The loop variable is
// unsigned so that bytes from 0x80 up give a valid index into HexDigits.
std::string EncodedName(std::string_view name) {
  std::string out;
  for (unsigned char c : name) {
    if (Printable(c) && c != '%') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(HexDigits[c >> 4]);
      out.push_back(HexDigits[c & 15]);
    }
  }
  return out;
}

std::string NumberText(std::uint64_t n) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
  (void)ec;  // 24 characters hold any 64-bit number
  return std::string(buffer, end);
}

std::string CrcText(std::uint32_t crc) {
  std::string text(8, '0');
  // Fills from the right, the low four bits first, so leading zeros stay: 0x1a2b gives "00001a2b".
  // The fixed width lets ParseCrc refuse a shortened checksum by its length.
  for (int i = 7; i >= 0; --i, crc >>= 4) text[i] = "0123456789abcdef"[crc & 15];
  return text;
}

std::string FactsText(const FileFacts& facts) {
  if (!facts) return "absent";
  return NumberText(facts->size) + " " + CrcText(facts->crc32);
}

void AddCheckLine(std::string_view key, std::string_view before, std::string& text) {
  // Taken before the check line is appended, so the checksum covers `before` and `text` but not
  // its own line. Crc32Update carries on from the checksum of `before`, which spares joining the
  // two.
  std::uint32_t crc = Crc32Update(Crc32(before), text);
  text += std::string(key) + " " + CrcText(crc) + "\n";
}

// The reading side: one line at a time, each a key, a blank and a value.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  size_t offset() const { return offset_; }
  // The value of the next line when it starts with `key` and a blank and
  // ends with LF; nothing (a cut or a changed line) otherwise.
  std::optional<std::string_view> next(std::string_view key) {
    size_t end = text_.find('\n', offset_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text_.substr(offset_, end - offset_);
    // The size test comes first, so line[key.size()] is in range. A line of the key and its blank
    // alone passes with an empty value, which the callers must judge themselves.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ')
      return std::nullopt;
    offset_ = end + 1;
    return line.substr(key.size() + 1);
  }
  // The next line is exactly the check line of every byte before it.
  bool check(std::string_view key) {
    // Remembered before next() moves past the check line: the checksum runs over text_ from its
    // first byte to here, step 1 included when step 2 is checked.
    size_t before = offset_;
    std::optional<std::string_view> value = next(key);
    return value && *value == CrcText(Crc32(text_.substr(0, before)));
  }

 private:
  std::string_view text_;
  size_t offset_ = 0;
};

std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  std::uint64_t n = 0;
  // from_chars reports an empty text and a value above 2^64-1 through ec, so both are refused; "0"
  // passes and "007" does not.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Only the form NumberText writes: no sign, no leading zero, nothing after.
  if (ec != std::errc() || end != text.data() + text.size() || (text.size() > 1 && text[0] == '0'))
    return std::nullopt;
  return n;
}

std::optional<std::uint32_t> ParseCrc(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t crc = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    crc = crc << 4 | static_cast<std::uint32_t>(digit);
  }
  return crc;
}

bool ParseDirectory(std::string_view text, DirectoryIdentity& directory) {
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return false;
  std::optional<std::uint64_t> device = ParseNumber(text.substr(0, blank));
  std::optional<std::uint64_t> inode = ParseNumber(text.substr(blank + 1));
  if (!device || !inode) return false;
  directory = {*device, *inode};
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A name as EncodedName writes it, of a bare file name.
std::optional<std::string> ParseName(std::string_view text) {
  std::string name;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!Printable(c)) return std::nullopt;
    if (c != '%') {
      name.push_back(static_cast<char>(c));
      continue;
    }
    // Both digits must lie inside the text: "%4" has size 2 and is refused at i = 0, "%41" has
    // size 3 and goes on.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexValue(text[i + 1]);
    int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    name.push_back(static_cast<char>(high << 4 | low));
    i += 2;
  }
  // Tested after decoding, so an escaped slash, "%2F", is caught as well as a plain one.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return std::nullopt;
  return name;
}

// Two levels of optional keep two answers apart: an empty outer one is a malformed value, an empty
// inner one the word "none".
std::optional<std::optional<std::string>> ParseNameOrNone(std::string_view text) {
  if (text == "none") return std::optional<std::string>();
  std::optional<std::string> name = ParseName(text);
  if (!name) return std::nullopt;
  return name;
}

std::optional<FileFacts> ParseFacts(std::string_view text) {
  // An empty FileFacts inside a filled result: the absence was read successfully, unlike the
  // nullopt below.
  if (text == "absent") return FileFacts();
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  std::optional<std::uint64_t> size = ParseNumber(text.substr(0, blank));
  std::optional<std::uint32_t> crc = ParseCrc(text.substr(blank + 1));
  if (!size || !crc) return std::nullopt;
  return FileFacts(FileContents{*size, *crc});
}

// Fills `plan` as it reads, so a false return may leave it half filled and the caller must drop
// it. The check line is compared last, which means false alone does not tell a cut record from a
// whole one with a refused value; Step1Checks settles that.
bool ParseStep1(Lines& lines, SavePlan& plan) {
  std::optional<std::string_view> id = lines.next("id");
  if (!id || id->empty()) return false;
  for (char c : *id)
    if (!Printable(static_cast<unsigned char>(c)) || c == '%') return false;
  plan.id = std::string(*id);
  std::optional<std::string_view> value;
  if (!(value = lines.next("name-directory")) || !ParseDirectory(*value, plan.nameDirectory))
    return false;
  if (!(value = lines.next("value-directory")) || !ParseDirectory(*value, plan.valueDirectory))
    return false;
  std::optional<std::string> name;
  std::optional<std::optional<std::string>> maybe;
  if (!(value = lines.next("name-file")) || !(name = ParseName(*value))) return false;
  plan.nameFile = *name;
  if (!(value = lines.next("name-temporary")) || !(name = ParseName(*value))) return false;
  plan.nameTemporary = *name;
  if (!(value = lines.next("name-second-name")) || !(maybe = ParseNameOrNone(*value))) return false;
  plan.secondName = *maybe;
  if (!(value = lines.next("value-file")) || !(name = ParseName(*value))) return false;
  plan.valueFile = *name;
  if (!(value = lines.next("value-temporary")) || !(maybe = ParseNameOrNone(*value))) return false;
  plan.valueTemporary = *maybe;
  // A file of the save is never one of the bank files themselves.
  std::vector<std::string_view> made{plan.nameTemporary};
  if (plan.secondName) made.push_back(*plan.secondName);
  if (plan.valueTemporary) made.push_back(*plan.valueTemporary);
  for (std::string_view file : made)
    if (file == plan.nameFile || file == plan.valueFile) return false;
  return lines.check("step-1-crc32");
}

// Whether `bytes` hold a step 1 whose check line matches the text before
// it, whatever its slots hold: such a record was written whole, not cut.
bool Step1Checks(std::string_view bytes) {
  constexpr std::string_view Key = "step-1-crc32 ";
  constexpr std::string_view Line = "\nstep-1-crc32 ";
  size_t start = bytes.find(Line);
  if (start == std::string_view::npos) return false;
  // Steps over the LF that the search matched, so the checksum includes that LF, as AddCheckLine's
  // did.
  start += 1;
  size_t end = bytes.find('\n', start);
  if (end == std::string_view::npos) return false;
  return bytes.substr(start + Key.size(), end - start - Key.size()) ==
         CrcText(Crc32(bytes.substr(0, start)));
}

bool ParseStep2(Lines& lines, SaveContents& contents) {
  // fields[i] and keys[i] belong together, in the order SaveRecordStep2 writes; a change to one
  // array needs the same change in the other.
  FileFacts SaveContents::*const fields[] = {&SaveContents::oldNameFile, &SaveContents::newNameFile,
                                             &SaveContents::oldValueFile,
                                             &SaveContents::newValueFile};
  const std::string_view keys[] = {"old-name-file", "new-name-file", "old-value-file",
                                   "new-value-file"};
  for (int i = 0; i < 4; ++i) {
    std::optional<std::string_view> value = lines.next(keys[i]);
    if (!value) return false;
    std::optional<FileFacts> facts = ParseFacts(*value);
    if (!facts) return false;
    contents.*fields[i] = *facts;
  }
  return lines.check("record-crc32");
}

}  // namespace

FileContents ContentsOf(std::string_view bytes) { return {bytes.size(), Crc32(bytes)}; }

std::string SaveRecordName(std::string_view nameFile, std::string_view id) {
  return std::string(nameFile) + "." + std::string(id) + ".save";
}

// The id goes in unescaped, unlike the names, so the caller must pass one that ParseStep1 accepts:
// at least one character, none outside "!" to "~", no percent sign.
std::string SaveRecordStep1(const SavePlan& plan) {
  auto nameOrNone = [](const std::optional<std::string>& name) {
    return name ? EncodedName(*name) : std::string("none");
  };
  std::string text(FirstLine);
  text += "id " + plan.id + "\n";
  text += "name-directory " + NumberText(plan.nameDirectory.device) + " " +
          NumberText(plan.nameDirectory.inode) + "\n";
  text += "value-directory " + NumberText(plan.valueDirectory.device) + " " +
          NumberText(plan.valueDirectory.inode) + "\n";
  text += "name-file " + EncodedName(plan.nameFile) + "\n";
  text += "name-temporary " + EncodedName(plan.nameTemporary) + "\n";
  text += "name-second-name " + nameOrNone(plan.secondName) + "\n";
  text += "value-file " + EncodedName(plan.valueFile) + "\n";
  text += "value-temporary " + nameOrNone(plan.valueTemporary) + "\n";
  AddCheckLine("step-1-crc32", {}, text);
  return text;
}

// Returns only the lines to append. `step1` feeds the checksum and must be byte for byte what the
// file already holds, or the last check fails on reading.
std::string SaveRecordStep2(std::string_view step1, const SaveContents& contents) {
  std::string text;
  text += "old-name-file " + FactsText(contents.oldNameFile) + "\n";
  text += "new-name-file " + FactsText(contents.newNameFile) + "\n";
  text += "old-value-file " + FactsText(contents.oldValueFile) + "\n";
  text += "new-value-file " + FactsText(contents.newValueFile) + "\n";
  AddCheckLine("record-crc32", step1, text);
  return text;
}

ParsedRecord ParseSaveRecord(std::string_view bytes) {
  while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
  ParsedRecord parsed;
  // A cut record is a prefix of the first line at least; anything else was
  // written by someone else.
  size_t shared = std::min(bytes.size(), FirstLine.size());
  if (bytes.substr(0, shared) != FirstLine.substr(0, shared)) return parsed;
  parsed.state = RecordState::Torn;
  if (bytes.size() < FirstLine.size()) return parsed;
  Lines lines(bytes);
  lines.next("PELTORI save record");  // the first line, matched above
  SavePlan plan;
  if (!ParseStep1(lines, plan)) {
    // Whole, but with a slot no save writes: no record, not a torn one.
    if (Step1Checks(bytes)) parsed.state = RecordState::NotARecord;
    return parsed;
  }
  parsed.state = RecordState::Step1Whole;
  parsed.plan = std::move(plan);
  SaveContents contents;
  // A failure here is normal for a save stopped between the steps: state and plan stay, and the
  // half-read `contents` is dropped.
  if (!ParseStep2(lines, contents)) return parsed;
  parsed.state = RecordState::Step2Whole;
  parsed.contents = contents;
  return parsed;
}

}  // namespace peltori
