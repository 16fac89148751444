// The CSV reader takes its data in blocks as reads give them: a table read
// a few bytes at a time gives the same records, places and errors as one
// read whole, wherever a block ends (inside a field, between CR and LF,
// inside a byte order mark, inside a doubled quote); a failed read is told.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "pelbank/formats/csv.h"

namespace peltori::pelbank {
namespace {

// Reads of at most `chunk` bytes; after `failAfter` bytes a read fails.
CsvSource Chunked(std::string_view data, size_t chunk, size_t failAfter = std::string_view::npos) {
  return [data, chunk, failAfter, given = size_t{0}](char* block, size_t size) mutable -> ssize_t {
    if (given >= failAfter) {
      errno = EIO;
      return -1;
    }
    size_t n = std::min({size, chunk, data.size() - given, failAfter - given});
    std::memcpy(block, data.data() + given, n);
    given += n;
    return static_cast<ssize_t>(n);
  };
}

// Every record and the end as one line of text, places included.
std::string Transcript(CsvReader& reader) {
  std::string text;
  CsvRecord record;
  for (;;) {
    CsvReader::Next next = reader.next(record);
    if (next != CsvReader::Next::Record) {
      if (next == CsvReader::Next::Malformed)
        text += "malformed " + std::to_string(reader.error().at.line) + ":" +
                std::to_string(reader.error().at.column) + " " + reader.error().what;
      if (next == CsvReader::Next::ReadFailed)
        text += std::string("read failed: ") + std::strerror(reader.readErrno());
      if (next == CsvReader::Next::FieldTooLong)
        text += "too long " + std::to_string(reader.error().at.line) + ":" +
                std::to_string(reader.error().at.column) + " field " +
                std::to_string(reader.error().field);
      if (next != CsvReader::Next::TooManyFields) return text;
      text += "too many " + std::to_string(reader.error().at.line) + ":" +
              std::to_string(reader.error().at.column) + ",";
      long fields = 0;
      if (reader.skipRest(fields) != CsvReader::Next::Record) return text + " and then no end";
      text += " in all " + std::to_string(fields) + ":";
    }
    text.append("[").append(std::to_string(record.line)).append("]");
    for (const CsvField& f : record.fields) {
      text.append(" ").append(std::to_string(f.at.line)).append(":");
      text.append(std::to_string(f.at.column)).append("<").append(f.text).append(">");
    }
    text.append("\n");
  }
}

TEST(PelbankCsvReader, BlocksOfAnySizeGiveTheSameRecords) {
  const std::string tables[] = {
      "NAME,COMMENT\r\nAB,\"say \"\"hi\"\"\"\r\n\"two\r\nlines\",x\n\n  blanks  "
      ",\"\"\rlast,\"lone\nLF\"",
      "\xEF\xBB\xBFNAME,VMOZZ\r\nPINE,500\r\n",
      "\xEF\xBBNAME\n",  // no byte order mark: a cut one is part of the field
      "A,B\nx,\"open\r\nstill open",
      "A,B\nx,ab\"c\n",
      "A,B\n\"ab\"c,x\n",
      std::string("A\0B,C\n", 6),  // a NUL byte is a byte of the field
  };
  for (const std::string& table : tables) {
    SCOPED_TRACE(table);
    CsvReader whole(CsvFromText(table));
    std::string expected = Transcript(whole);
    for (size_t chunk = 1; chunk <= 9; ++chunk) {
      SCOPED_TRACE(chunk);
      CsvReader reader(Chunked(table, chunk));
      EXPECT_EQ(Transcript(reader), expected);
    }
  }
}

// With the delimiter ';' a comma is a byte of the field, and only a
// semicolon or the line end may follow a closing quote.
TEST(PelbankCsvReader, ASemicolonDelimiterSeparatesTheCells) {
  const std::pair<const char*, const char*> cases[] = {
      {"NAME;ZJOZZ\r\n\"A;B,C\";0,17\n", "[1] 1:1<NAME> 1:6<ZJOZZ>\n[2] 2:1<A;B,C> 2:9<0,17>\n"},
      {"A;B\n\"x\",y\n",
       "[1] 1:1<A> 1:3<B>\nmalformed 2:4 only a semicolon or the end of the line "
       "may follow a closing quote"},
  };
  for (const auto& [table, transcript] : cases) {
    SCOPED_TRACE(table);
    for (size_t chunk = 1; chunk <= 4; ++chunk) {
      CsvReader reader(Chunked(table, chunk), ';');
      EXPECT_EQ(Transcript(reader), transcript);
    }
  }
}

// Bounds: a field past its bound ends the reading at its start; a record
// with more fields than its bound keeps those within it, and the rest is
// passed over (quotes, commas and line ends read as ever) and counted.
TEST(PelbankCsvReader, BoundsHoldWhereverABlockEnds) {
  const std::string table =
      "abc,de,fghi\n"
      "\"a\"\"b\",x,y,EXTRA,\"more,\nstill\"\n"
      ",,\n"
      "ok,123\n"
      "never,read\n";
  CsvBounds bounds;
  bounds.fields = 3;
  bounds.fieldBytes = {3, 2};
  bounds.otherFieldBytes = 4;
  const std::string expected =
      "[1] 1:1<abc> 1:5<de> 1:8<fghi>\n"
      "too many 2:12, in all 5:[2] 2:1<a\"b> 2:8<x> 2:10<y>\n"
      "[4] 4:1<> 4:2<> 4:3<>\n"
      "too long 5:4 field 1";
  for (size_t chunk = 1; chunk <= 9; ++chunk) {
    SCOPED_TRACE(chunk);
    CsvReader reader(Chunked(table, chunk));
    reader.setBounds(bounds);
    EXPECT_EQ(Transcript(reader), expected);
  }
}

TEST(PelbankCsvReader, AFailedReadIsToldAndEndsTheTable) {
  const std::string table = "NAME\nPINE\nOAK\n";
  CsvReader reader(Chunked(table, 3, 8));  // fails inside "PINE"
  EXPECT_EQ(Transcript(reader), "[1] 1:1<NAME>\nread failed: " + std::string(std::strerror(EIO)));
}

}  // namespace
}  // namespace peltori::pelbank
