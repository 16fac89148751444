// LineReader: lines of a stream, whatever ends them and however the system
// hands the bytes over.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "recio/line_reader.h"
#include "support/memory_file.h"

namespace peltori {
namespace {

using testing::MemoryFile;

// Every record of `bytes`, whole, until the end of input; "<EOF>" closes the
// list, and a second start after it must report the end again.
std::vector<std::string> records(std::string_view bytes, size_t blockSize) {
  MemoryFile file(bytes);
  LineReader reader(file.fd(), blockSize);
  std::vector<std::string> out;
  for (int guard = 0; guard < 1000; ++guard) {
    IoFailure started = reader.startRecord();
    if (started == IoFailure::EndOfInput) {
      out.push_back("<EOF>");
      EXPECT_EQ(reader.startRecord(), IoFailure::EndOfInput);
      EXPECT_TRUE(reader.exhausted());
      return out;
    }
    EXPECT_EQ(started, IoFailure::None);
    EXPECT_TRUE(reader.inRecord());
    std::string record;
    for (int c = reader.next(); c != LineReader::EndOfRecord; c = reader.next()) {
      EXPECT_NE(c, LineReader::ReadError);
      if (c < 0) break;
      record.push_back(static_cast<char>(c));
    }
    EXPECT_FALSE(reader.inRecord());
    EXPECT_EQ(reader.next(), LineReader::EndOfRecord) << "a finished record stays finished";
    out.push_back(record);
  }
  ADD_FAILURE() << "no end of input";
  return out;
}

// The first `keep` characters of each record; the rest is dropped.
std::vector<std::string> heads(std::string_view bytes, size_t blockSize, size_t keep) {
  MemoryFile file(bytes);
  LineReader reader(file.fd(), blockSize);
  std::vector<std::string> out;
  for (int guard = 0; guard < 1000; ++guard) {
    if (reader.startRecord() == IoFailure::EndOfInput) {
      out.push_back("<EOF>");
      return out;
    }
    std::string head;
    while (head.size() < keep) {
      int c = reader.next();
      if (c < 0) break;
      head.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(reader.dropRest(), IoFailure::None);
    EXPECT_FALSE(reader.inRecord());
    out.push_back(head);
  }
  ADD_FAILURE() << "no end of input";
  return out;
}

struct LinesCase {
  std::string bytes;
  std::vector<std::string> records;
};

const std::vector<LinesCase>& lineCases() {
  static const std::vector<LinesCase> cases = {
      {"", {"<EOF>"}},
      {"ab\r\ncd\r\n", {"ab", "cd", "<EOF>"}},
      {"ab\ncd\n", {"ab", "cd", "<EOF>"}},
      {"ab\rcd\r", {"ab", "cd", "<EOF>"}},
      {"ab\r\ncd\ref\ngh\r\n", {"ab", "cd", "ef", "gh", "<EOF>"}},
      {"ab\ncd", {"ab", "cd", "<EOF>"}},  // a last line without its line end
      {"ab\r\ncd", {"ab", "cd", "<EOF>"}},
      {"x", {"x", "<EOF>"}},
      {"\r\n", {"", "<EOF>"}},
      {"\n", {"", "<EOF>"}},
      {"\r", {"", "<EOF>"}},
      {"\r\n\r\n", {"", "", "<EOF>"}},
      {"\n\n", {"", "", "<EOF>"}},
      {"\r\r", {"", "", "<EOF>"}},
      {"\n\r", {"", "", "<EOF>"}},    // a LF and then a lone CR: two line ends
      {"\r\r\n", {"", "", "<EOF>"}},  // a lone CR, then a CR LF
      {"a\r\n\nb", {"a", "", "b", "<EOF>"}},
      {"ab\x1a"
       "cd\r\nef\r\n",
       {"ab", "<EOF>"}},  // Ctrl-Z ends the input inside a line
      {"ab\r\n\x1a\r\ncd\r\n", {"ab", "<EOF>"}},
      {"\x1a", {"<EOF>"}},
      {"ab\r\x1a", {"ab", "<EOF>"}},
      {"ab\r\n\x1a", {"ab", "<EOF>"}},
      {" a b \t\r\n", {" a b \t", "<EOF>"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3), "<EOF>"}},
      {"\xff\x80\r\n", {"\xff\x80", "<EOF>"}},
  };
  return cases;
}

TEST(LineReader, EndsARecordAtCrLfALoneLfOrALoneCrWhateverTheBlockSize) {
  for (const auto& c : lineCases()) {
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{65536}}) {
      EXPECT_EQ(records(c.bytes, block), c.records)
          << "bytes '" << c.bytes << "' in blocks of " << block;
    }
  }
}

TEST(LineReader, TakingCharactersInRunsGivesWhatNextGivesOneByOne) {
  for (const auto& c : lineCases()) {
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{65536}}) {
      for (size_t run : {size_t{1}, size_t{2}, size_t{7}, size_t{400}}) {
        MemoryFile file(c.bytes);
        LineReader reader(file.fd(), block);
        std::vector<std::string> out;
        while (reader.startRecord() == IoFailure::None) {
          std::string record;
          while (reader.inRecord()) {
            size_t before = record.size();
            ASSERT_EQ(reader.take(record, run), IoFailure::None);
            ASSERT_LE(record.size() - before, run);
          }
          out.push_back(record);
        }
        out.push_back("<EOF>");
        EXPECT_EQ(out, c.records) << "bytes '" << c.bytes << "' in blocks of " << block
                                  << ", runs of " << run;
      }
    }
  }
}

TEST(LineReader, DropRestPassesOverTheRestOfTheLineAndItsLineEnd) {
  for (const auto& c : lineCases()) {
    std::vector<std::string> expected;
    for (const auto& r : c.records) expected.push_back(r == "<EOF>" ? r : r.substr(0, 1));
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{65536}}) {
      EXPECT_EQ(heads(c.bytes, block, 1), expected)
          << "bytes '" << c.bytes << "' in blocks of " << block;
    }
  }
}

TEST(LineReader, StartingARecordDropsWhatIsLeftOfThePreviousOne) {
  MemoryFile file("abc\r\ndef\r\n");
  LineReader reader(file.fd(), 2);
  ASSERT_EQ(reader.startRecord(), IoFailure::None);
  EXPECT_EQ(reader.next(), 'a');
  ASSERT_EQ(reader.startRecord(), IoFailure::None);
  EXPECT_EQ(reader.next(), 'd');
  EXPECT_EQ(reader.startRecord(), IoFailure::EndOfInput);
}

TEST(LineReader, LongLinesAreDroppedAcrossManyBlocks) {
  std::string bytes = "k" + std::string(100000, 'x') + "\r\n" + "z" + std::string(70000, 'y');
  bytes +=
      "\n\x1a"
      "after";
  EXPECT_EQ(heads(bytes, 4096, 1), (std::vector<std::string>{"k", "z", "<EOF>"}));
  EXPECT_EQ(heads(bytes, 7, 2), (std::vector<std::string>{"kx", "zy", "<EOF>"}));
}

TEST(LineReader, ALoneCrDoesNotWaitForTheNextLine) {
  // The console hands over one typed line at a time; a line ending in CR
  // must be a whole record before anything more arrives.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_EQ(::write(pipeFds[1], "ab\r", 3), 3);
  LineReader reader(pipeFds[0], 64);
  ASSERT_EQ(reader.startRecord(), IoFailure::None);
  EXPECT_EQ(reader.next(), 'a');
  EXPECT_EQ(reader.next(), 'b');
  EXPECT_EQ(reader.next(), LineReader::EndOfRecord);
  EXPECT_EQ(reader.dropRest(), IoFailure::None);
  // The LF of the CR LF arrives with the next line and is not a record.
  ASSERT_EQ(::write(pipeFds[1], "\ncd\r\n", 5), 5);
  ::close(pipeFds[1]);
  ASSERT_EQ(reader.startRecord(), IoFailure::None);
  EXPECT_EQ(reader.next(), 'c');
  EXPECT_EQ(reader.dropRest(), IoFailure::None);
  EXPECT_EQ(reader.startRecord(), IoFailure::EndOfInput);
  ::close(pipeFds[0]);
}

TEST(LineReader, TheEndOfInputLastsEvenWhenMoreDataArrive) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_EQ(::write(pipeFds[1], "a\x1a", 2), 2);
  LineReader reader(pipeFds[0], 64);
  ASSERT_EQ(reader.startRecord(), IoFailure::None);
  EXPECT_EQ(reader.next(), 'a');
  EXPECT_EQ(reader.next(), LineReader::EndOfRecord);
  ASSERT_EQ(::write(pipeFds[1], "more\r\n", 6), 6);
  EXPECT_EQ(reader.startRecord(), IoFailure::EndOfInput);
  EXPECT_EQ(reader.startRecord(), IoFailure::EndOfInput);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

TEST(LineReader, ARefusedReadIsAReadFailure) {
  int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // read() on it gives EISDIR
  ASSERT_GE(fd, 0);
  LineReader reader(fd, 64);
  EXPECT_EQ(reader.startRecord(), IoFailure::ReadFailure);
  ::close(fd);
}

}  // namespace
}  // namespace peltori
