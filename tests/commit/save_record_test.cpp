// The record of a save: its two steps as written, read back, and every cut
// and every changed byte of them.
#include <gtest/gtest.h>

#include <string>

#include "commit/crc32.h"
#include "commit/save_record.h"
#include "save_record_support.h"

namespace peltori::testing {
namespace {

TEST(Crc32, IsZlibsChecksum) {
  // The check value of CRC-32 (the polynomial of gzip and PNG).
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32Update(Crc32("12345"), "6789"), Crc32("123456789"));
}

TEST(SaveRecord, StepsReadBackWithTheirFacts) {
  struct Case {
    const char* what;
    SavePlan plan;
    SaveContents contents;
  };
  SavePlan noLinks = APlan();
  noLinks.secondName.reset();
  SavePlan linked = APlan();
  linked.valueDirectory = {77, 4294967296ull};
  linked.nameFile = "names of bank%1\n";
  linked.nameTemporary = "names of bank%1\n.0123456789abcdef.tmp";
  SaveContents emptyBank{ContentsOf("old"), ContentsOf(std::string(25, ' ')), FileFacts(),
                         FileFacts()};
  SaveContents largest{FileContents{UINT64_MAX, 0xFFFFFFFFu}, FileContents{0, 0},
                       FileContents{1, 1}, FileContents{10, 0x0000000Au}};
  const Case cases[] = {
      {"one save", APlan(), SomeContents()},
      {"no hard links", noLinks, SomeContents()},
      {"a save of 0 materials over a bank with no PELDAT", NoValuePlan(), emptyBank},
      {"names with blanks, % and a line end; a directory elsewhere", linked, SomeContents()},
      {"the largest and smallest numbers", APlan(), largest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string step1 = SaveRecordStep1(c.plan);
    ParsedRecord first = ParseSaveRecord(step1);
    EXPECT_EQ(first.state, RecordState::Step1Whole);
    EXPECT_EQ(first.plan, c.plan);
    std::string whole = step1 + SaveRecordStep2(step1, c.contents);
    ParsedRecord both = ParseSaveRecord(whole);
    EXPECT_EQ(both.state, RecordState::Step2Whole);
    EXPECT_EQ(both.plan, c.plan);
    EXPECT_EQ(both.contents, c.contents);
    // One fact to a line, and nothing but printable text.
    for (char ch : whole) EXPECT_TRUE(ch == '\n' || (ch >= ' ' && ch <= '~')) << int(ch);
  }
}

TEST(SaveRecord, TextAsWritten) {
  std::string step1 = SaveRecordStep1(APlan());
  std::string step2 = SaveRecordStep2(step1, SomeContents());
  EXPECT_EQ(step1,
            "PELTORI save record 1\n"
            "id 0123456789abcdef\n"
            "name-directory 2049 131073\n"
            "value-directory 2049 131073\n"
            "name-file PELNAM\n"
            "name-temporary PELNAM.0123456789abcdef.tmp\n"
            "name-second-name PELNAM.0123456789abcdef.old\n"
            "value-file PELDAT\n"
            "value-temporary PELDAT.0123456789abcdef.tmp\n"
            "step-1-crc32 " +
                CrcHex(Crc32(step1.substr(0, step1.rfind("step-1-crc32")))) + "\n");
  FileContents oldName = ContentsOf(OldNames), newName = ContentsOf(NewNames);
  FileContents oldValue = ContentsOf(OldValues), newValue = ContentsOf(NewValues);
  std::string facts =
      "old-name-file " + std::to_string(oldName.size) + " " + CrcHex(oldName.crc32) +
      "\nnew-name-file " + std::to_string(newName.size) + " " + CrcHex(newName.crc32) +
      "\nold-value-file " + std::to_string(oldValue.size) + " " + CrcHex(oldValue.crc32) +
      "\nnew-value-file " + std::to_string(newValue.size) + " " + CrcHex(newValue.crc32) + "\n";
  EXPECT_EQ(step2, facts + "record-crc32 " + CrcHex(Crc32(step1 + facts)) + "\n");
  EXPECT_EQ(SaveRecordName("PELNAM", "0123456789abcdef"), "PELNAM.0123456789abcdef.save");
}

// A crash may leave any prefix of a file being written: each is torn until
// step 1's check line is whole, step 1 until step 2's is.
TEST(SaveRecord, EveryTruncation) {
  for (const SavePlan& plan : {APlan(), NoValuePlan()}) {
    std::string step1 = SaveRecordStep1(plan);
    std::string whole = step1 + SaveRecordStep2(step1, SomeContents());
    for (size_t length = 0; length <= whole.size(); ++length) {
      SCOPED_TRACE(length);
      RecordState expected = length < step1.size()   ? RecordState::Torn
                             : length < whole.size() ? RecordState::Step1Whole
                                                     : RecordState::Step2Whole;
      std::string cut = whole.substr(0, length);
      EXPECT_EQ(ParseSaveRecord(cut).state, expected);
      // The same cut with the zero bytes of blocks that never reached the disk.
      EXPECT_EQ(ParseSaveRecord(cut + std::string(512, '\0')).state, expected);
    }
  }
}

// A byte changed anywhere fails the check of its step: the record counts as
// whole only up to the step before. A change in the first line makes it no
// save's record at all.
TEST(SaveRecord, EveryChangedByte) {
  std::string step1 = SaveRecordStep1(APlan());
  std::string whole = step1 + SaveRecordStep2(step1, SomeContents());
  const size_t firstLine = whole.find('\n') + 1;
  for (size_t at = 0; at < whole.size(); ++at) {
    for (unsigned char flip : {0x01, 0x20, 0x80}) {
      SCOPED_TRACE(std::to_string(at) + " ^ " + std::to_string(flip));
      std::string changed = whole;
      changed[at] = static_cast<char>(changed[at] ^ flip);
      RecordState expected = at < firstLine      ? RecordState::NotARecord
                             : at < step1.size() ? RecordState::Torn
                                                 : RecordState::Step1Whole;
      EXPECT_EQ(ParseSaveRecord(changed).state, expected);
    }
  }
}

TEST(SaveRecord, FilesThatNoSaveWrote) {
  std::string step1 = SaveRecordStep1(APlan());
  const char* const foreign[] = {
      "garbage", "pelnam\n", "PELTORI save record 2\n", "\xff\xfe", " PELTORI save record 1\n",
  };
  for (const char* bytes : foreign) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(ParseSaveRecord(bytes).state, RecordState::NotARecord);
  }
  EXPECT_EQ(ParseSaveRecord(std::string(100, '\0')).state, RecordState::Torn);
  // Lines after a whole record change nothing of it.
  std::string whole = step1 + SaveRecordStep2(step1, SomeContents());
  EXPECT_EQ(ParseSaveRecord(whole + "more\n").state, RecordState::Step2Whole);
  EXPECT_EQ(ParseSaveRecord(step1 + "more\n").state, RecordState::Step1Whole);
}

// Records whose checks pass but whose facts a save never writes: a step 1
// written whole with such a slot is no record (left alone, never removed as
// a torn one); a step 2 of such facts is not whole, so nothing is removed or
// put in place on its word.
TEST(SaveRecord, FactsNoSaveWrites) {
  struct Case {
    const char* what;
    std::string from, to;  // in step 1's text
  };
  const Case cases[] = {
      {"a temporary named as PELNAM itself", "name-temporary PELNAM.0123456789abcdef.tmp",
       "name-temporary PELNAM"},
      {"a second name that is PELDAT", "name-second-name PELNAM.0123456789abcdef.old",
       "name-second-name PELDAT"},
      {"a path, not a bare name", "value-temporary PELDAT.0123456789abcdef.tmp",
       "value-temporary ../PELDAT"},
      {"the parent directory", "value-temporary PELDAT.0123456789abcdef.tmp", "value-temporary .."},
      {"an encoded slash", "value-temporary PELDAT.0123456789abcdef.tmp", "value-temporary a%2Fb"},
      {"a cut escape", "value-file PELDAT", "value-file PELDAT%4"},
      {"an escape in lower case", "value-file PELDAT", "value-file PELDAT%4a"},
      {"a number with a leading zero", "name-directory 2049 ", "name-directory 02049 "},
      {"a number past 64 bits", "name-directory 2049 ", "name-directory 18446744073709551616 "},
      {"a signed number", "name-directory 2049 ", "name-directory +2049 "},
      {"an empty id", "id 0123456789abcdef", "id "},
      {"lines out of order", "value-file PELDAT\nvalue-temporary PELDAT.0123456789abcdef.tmp\n",
       "value-temporary PELDAT.0123456789abcdef.tmp\nvalue-file PELDAT\n"},
      {"CR LF line ends", "value-file PELDAT\n", "value-file PELDAT\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = SaveRecordStep1(APlan());
    text = text.substr(0, text.rfind("step-1-crc32"));
    size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    EXPECT_EQ(ParseSaveRecord(WithCheckLine(text, "step-1-crc32")).state, RecordState::NotARecord);
    // Its check line cut: torn.
    EXPECT_EQ(ParseSaveRecord(text + "step-1-crc32 0000").state, RecordState::Torn);
  }
  std::string step1 = SaveRecordStep1(APlan());
  const char* const badFacts[] = {
      "12 1234567", "12 123456789", "12 ABCDEF01", "-1 00000000", "absent ", "12", ""};
  for (const char* facts : badFacts) {
    SCOPED_TRACE(facts);
    std::string step2 = "old-name-file " + std::string(facts) +
                        "\nnew-name-file 1 00000000\nold-value-file absent\n"
                        "new-value-file absent\n";
    EXPECT_EQ(ParseSaveRecord(WithCheckLine(step1 + step2, "record-crc32")).state,
              RecordState::Step1Whole);
  }
}

}  // namespace
}  // namespace peltori::testing
