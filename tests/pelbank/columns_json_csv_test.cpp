// The pieces of pelbank: value texts, JSON strings, the CSV reader.
#include <gtest/gtest.h>

#include "pelbank/formats/columns.h"
#include "pelbank/formats/csv.h"
#include "pelbank/formats/json.h"

namespace peltori::pelbank {
namespace {

TEST(PelbankValueText, IsTheSavedFieldMadeIntoANumber) {
  struct Case {
    double value;
    const char* csv;
    const char* json;
  };
  const Case cases[] = {
      {0, ".00000E+00", "0.00000E+00"},
      {12345.678, ".12346E+05", "0.12346E+05"},
      {12344.5, ".12345E+05", "0.12345E+05"},
      {0.999996, ".10000E+01", "0.10000E+01"},
      {2.5E-3, ".25000E-02", "0.25000E-02"},
      // A three-digit exponent gets back the letter that PELDAT leaves out.
      {1E150, ".10000E+151", "0.10000E+151"},
      {1E-120, ".10000E-119", "0.10000E-119"},
      // Near the largest double: the largest value that reads back.
      {1.7976931348623157E308, ".17976E+309", "0.17976E+309"},
      // Negative values as the save keeps them: four digits.
      {-12345.678, "-.1235E+05", "-0.1235E+05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CsvValueText(c.value), c.csv);
    EXPECT_EQ(JsonValueText(c.value), c.json);
  }
}

TEST(PelbankColumns, KeysThenItems21To40) {
  EXPECT_EQ(ItemColumn(1), "ZJOZZ");
  EXPECT_EQ(ItemColumn(4), "EB");
  EXPECT_EQ(ItemColumn(20), "ZUFZZ");
  EXPECT_EQ(ItemColumn(21), "ITEM21");
  EXPECT_EQ(ItemColumn(40), "ITEM40");
  EXPECT_EQ(ItemOfColumn("TBURN"), 19);
  EXPECT_EQ(ItemOfColumn("ITEM33"), 33);
  EXPECT_EQ(ItemOfColumn("tburn"), 0);
  EXPECT_EQ(ItemOfColumn("ITEM1"), 0);
}

TEST(PelbankJsonString, EscapesWhatJsonRequiresAndKeepsUtf8) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"PINE   ", "\"PINE   \""},
      {"A\"B\\C/D", "\"A\\\"B\\\\C/D\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\x00\x01\x1F\x7F", 4), "\"\\u0000\\u0001\\u001F\\u007F\""},
      {"\xC3\xA9t\xC3\xA9", "\"\xC3\xA9t\xC3\xA9\""},  // été in UTF-8
      {"\xE2\x82\xAC \xF0\x9F\x94\xA5", "\"\xE2\x82\xAC \xF0\x9F\x94\xA5\""},
      {"\xE9t\xE9", "\"\\u00E9t\\u00E9\""},                      // été in Latin-1
      {"AB\xC3", "\"AB\\u00C3\""},                               // cut by the field
      {"\xC0\xAF", "\"\\u00C0\\u00AF\""},                        // overlong
      {"\xED\xA0\x80", "\"\\u00ED\\u00A0\\u0080\""},             // a surrogate
      {"\xF4\x90\x80\x80", "\"\\u00F4\\u0090\\u0080\\u0080\""},  // above U+10FFFF
      {"\xC3\xA9\xA9", "\"\xC3\xA9\\u00A9\""},                   // a stray continuation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(JsonString(c.bytes), c.json);
  }
}

std::vector<CsvRecord> parsed(std::string_view data) {
  Checked<std::vector<CsvRecord>> records = ParseCsv(data);
  if (!records) {
    const Problem& problem = records.problem();
    ADD_FAILURE() << problem.where.at.line << ":" << problem.where.at.column << " " << problem.what;
    return {};
  }
  return std::move(records).value();
}

TEST(PelbankCsv, QuotedFieldsHoldCommasQuotesAndLineEnds) {
  std::vector<CsvRecord> r = parsed(
      "NAME,COMMENT\r\n"
      "\"A, B\",\"say \"\"hi\"\"\"\r\n"
      "\"two\r\nlines\",x\n"
      "  blanks  ,\"\"\r"
      "last,\"lone\nLF\"");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[1].fields[0].text, "A, B");
  EXPECT_EQ(r[1].fields[1].text, "say \"hi\"");
  EXPECT_EQ(r[2].fields[0].text, "two\r\nlines");
  EXPECT_EQ(r[2].fields[1].text, "x");
  EXPECT_EQ(r[3].fields[0].text, "  blanks  ");
  EXPECT_EQ(r[3].fields[1].text, "");
  EXPECT_EQ(r[4].fields[1].text, "lone\nLF");
  // Lines count CR LF, LF and CR alike, inside quotes too.
  EXPECT_EQ(r[2].line, 3);
  EXPECT_EQ(r[2].fields[1].at.line, 4);
  EXPECT_EQ(r[2].fields[1].at.column, 8);
  EXPECT_EQ(r[3].line, 5);
  EXPECT_EQ(r[4].line, 6);
  EXPECT_EQ(r[4].fields[1].at.column, 6);
}

TEST(PelbankCsv, EmptyLinesAndAByteOrderMarkAreNoRecords) {
  std::vector<CsvRecord> r = parsed("\xEF\xBB\xBFNAME\r\n\r\n\nA\r\n,\r\n");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].fields[0].text, "NAME");
  EXPECT_EQ(r[0].fields[0].at.column, 1);
  EXPECT_EQ(r[1].line, 4);
  EXPECT_EQ(r[2].fields.size(), 2u);  // a lone comma: two empty fields
}

TEST(PelbankCsv, MalformedFieldsNameTheirPlace) {
  struct Case {
    const char* data;
    long line, column;
    const char* what;
  };
  const Case cases[] = {
      {"A,B\nx,\"open\r\nstill open", 2, 3, "the quote that opens this field is never closed"},
      {"A,B\nx,ab\"c", 2, 5, "a quote inside a field that does not begin with one"},
      {"A,B\n\"ab\"c,x", 2, 5, "only a comma or the end of the line may follow a closing quote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    Checked<std::vector<CsvRecord>> records = ParseCsv(c.data);
    ASSERT_FALSE(records.ok());
    EXPECT_EQ(records.problem().where.at.line, c.line);
    EXPECT_EQ(records.problem().where.at.column, c.column);
    EXPECT_EQ(records.problem().what, c.what);
  }
}

TEST(PelbankCsv, QuotesTextFieldsAlways) {
  EXPECT_EQ(CsvQuoted("PINE  "), "\"PINE  \"");
  EXPECT_EQ(CsvQuoted("a \"b\", c"), "\"a \"\"b\"\", c\"");
  EXPECT_EQ(CsvQuoted(""), "\"\"");
}

}  // namespace
}  // namespace peltori::pelbank
