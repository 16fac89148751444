// The namelist reader on texts in memory: what each group holds, item by
// item and value by value; the groups passed over and their warnings; each
// error at its line and column.
#include "pelbank/formats/namelist_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace peltori::pelbank {
namespace {

// Every group read, as "OBJECT(1,1:2)=v;v | ..." with groups apart by " / ":
// a number as written, a string in apostrophes, a logical as T or F, a null
// value as "null", each with its repeat count ("2*0.5").
std::string Summary(const std::vector<NamelistGroup>& groups) {
  std::string out;
  for (const NamelistGroup& g : groups) {
    if (!out.empty()) out += " / ";
    out += std::to_string(g.at.line) + ":" + std::to_string(g.at.column) + " ";
    for (size_t i = 0; i < g.items.size(); ++i) {
      const NamelistItem& item = g.items[i];
      if (i > 0) out += " | ";
      out += item.object;
      for (size_t s = 0; s < item.subscripts.size(); ++s) {
        const NamelistSubscript& sub = item.subscripts[s];
        out += (s == 0 ? "(" : ",") + std::to_string(sub.first);
        if (sub.last != sub.first) out += ":" + std::to_string(sub.last);
        if (s + 1 == item.subscripts.size()) out += ")";
      }
      out += "=";
      for (size_t v = 0; v < item.values.size(); ++v) {
        const NamelistValue& value = item.values[v];
        if (v > 0) out += ";";
        if (value.repeat != 1) out += std::to_string(value.repeat) + "*";
        switch (value.kind) {
          case NamelistValue::Kind::Null: out += "null"; break;
          case NamelistValue::Kind::Number: out += value.text; break;
          case NamelistValue::Kind::Text: out += "'" + value.text + "'"; break;
          case NamelistValue::Kind::Logical: out += value.logical ? "T" : "F"; break;
        }
      }
    }
  }
  return out;
}

struct Reading {
  std::vector<NamelistGroup> groups;
  std::string error;    // "LINE:COLUMN: what", empty when all was read
  std::string notices;  // "LINE:COLUMN: what;" each
};

Reading Read(std::string_view text) {
  NamelistReader reader(NamelistFromText(text));
  Reading r;
  NamelistGroup group;
  NamelistReader::Next next;
  while ((next = reader.next(group)) == NamelistReader::Next::Group) r.groups.push_back(group);
  if (next == NamelistReader::Next::Malformed) {
    r.error = std::to_string(reader.error().at.line) + ":" +
              std::to_string(reader.error().at.column) + ": " + reader.error().what;
    EXPECT_EQ(reader.next(group), NamelistReader::Next::Malformed) << "nothing after an error";
  }
  for (const NamelistNotice& n : reader.notices())
    r.notices +=
        std::to_string(n.at.line) + ":" + std::to_string(n.at.column) + ": " + n.what + ";";
  return r;
}

TEST(NamelistReader, ReadsValuesAsFortranNamelistInput) {
  struct Case {
    const char* text;
    const char* groups;
  } cases[] = {
      {"&MATL ID='PINE', CONDUCTIVITY=0.14 /", "1:1 ID='PINE' | CONDUCTIVITY=0.14"},
      {"&MATL ID='PINE' CONDUCTIVITY=0.14/\n", "1:1 ID='PINE' | CONDUCTIVITY=0.14"},
      // A group over several lines; tabs, blanks and line ends apart.
      {"  &MATL ID = 'A'\n\tDENSITY\t=\t640.\n,EMISSIVITY=.9,\n /\n",
       "1:3 ID='A' | DENSITY=640. | EMISSIVITY=.9"},
      {"&MATL ID='A',\r\n DENSITY=1 /\r\n", "1:1 ID='A' | DENSITY=1"},
      // Both quotes, the quote doubled inside, '/', '&' and '!' as text, a
      // string over two lines (the line end is not part of it).
      {"&MATL ID=\"O'NEIL\", FYI='it''s 1/2 & ! \"half\"' /",
       "1:1 ID='O'NEIL' | FYI='it's 1/2 & ! \"half\"'"},
      {"&MATL ID=\"say \"\"hi\"\"\", FYI='first\nsecond' /",
       "1:1 ID='say \"hi\"' | FYI='firstsecond'"},
      // Names in any case; numbers in every form Fortran reads.
      {"&MATL id='x', Conductivity=1.5D0, density=+8.94d3, A=-2.5E-3, B=7Q2, C=1.e5, D=.5 /",
       "1:1 ID='x' | CONDUCTIVITY=1.5D0 | DENSITY=+8.94d3 | A=-2.5E-3 | B=7Q2 | C=1.e5 | D=.5"},
      // Repeat counts, null values, arrays and logicals.
      {"&MATL T=3*0.5, N=2*, M=1,,2, L=,4 /", "1:1 T=3*0.5 | N=2*null | M=1;null;2 | L=null;4"},
      {"&MATL H(1,1)=24450., NU_SPEC(1:2)=2*0.5, R( 2 )=1 2 3 /",
       "1:1 H(1,1)=24450. | NU_SPEC(1:2)=2*0.5 | R(2)=1;2;3"},
      {"&MATL A=.TRUE., B=T, C=.false., D=f, E=.t /", "1:1 A=T | B=T | C=F | D=F | E=T"},
      {"&MATL A=T B=2 /", "1:1 A=T | B=2"},
      // A comment inside a group, and the old form of its end.
      {"&MATL ID='A' ! the name\n DENSITY=1 ! kg/m3 /\n/", "1:1 ID='A' | DENSITY=1"},
      {"&MATL ID='A', DENSITY=1 &END\n", "1:1 ID='A' | DENSITY=1"},
      {"&MATL ID='A', DENSITY=1 $end\n", "1:1 ID='A' | DENSITY=1"},
      // gfortran ends the group at "&END" whatever follows it, and reads no
      // more of that line.
      {"&MATL ID='A', DENSITY=1 &ENDS\n", "1:1 ID='A' | DENSITY=1"},
      {"&MATL ID='A'\n &EndX DENSITY=2\n&MATL ID='B' /", "1:1 ID='A' / 3:1 ID='B'"},
      {"&MATL ID='A', DENSITY=1 $ENDMATL\n", "1:1 ID='A' | DENSITY=1"},
      // CR LF line ends: the CR is no part of a string that goes on over lines.
      {"&MATL ID='A',\r\n FYI='first\r\nsecond' /\r\n", "1:1 ID='A' | FYI='firstsecond'"},
      // Text outside groups; groups of other kinds, strings and all.
      {"A title line, don't mind it / really\n& not a group\n&MATL ID='B' /", "3:1 ID='B'"},
      {"&SURF ID='S', MATL_ID='&MATL X /',\n THICKNESS=0.01 /\n&MATL ID='C' /", "3:1 ID='C'"},
      {"&MATLX ID='D' /\n&MATL/\n&MATL ID='E' /", "3:1 ID='E'"},
      {"&MATL ID='F' /  &SURF ID='G' /", "1:1 ID='F'"},
      // Another group left open ends where a line begins a group, as the
      // models find their groups line by line; a line of text that begins
      // with '&' and a letter is such a group.
      {"&SURF ID='S',\n THICKNESS=1\n&MATL ID='I' /", "3:1 ID='I'"},
      {"&c. see the notes\n&MATL ID='J' /", "2:1 ID='J'"},
      {"&SURF ID='S', FYI='a / in it',\n MATL_ID='K' /\n&MATL ID='K' /", "3:1 ID='K'"},
      {"&SURF ID='S'", ""},
      {"&MATL /\n&MATL ,ID='H' /", "1:1  / 2:1 ID='H'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reading r = Read(c.text);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Summary(r.groups), c.groups);
    EXPECT_EQ(r.notices, "");
  }
}

TEST(NamelistReader, WrittenTextIsTheItemAsTheFileGivesIt) {
  Reading r = Read(
      "&MATL THICKNESS = 0.0125, HEAT_OF_COMBUSTION(1,1)=26000.,\n   28000.,"
      " SPEC_ID(1,1) =  'A' , X=3*1 /");
  ASSERT_EQ(r.groups.size(), 1u);
  std::vector<std::string> written;
  for (const NamelistItem& item : r.groups[0].items) written.push_back(item.written);
  EXPECT_EQ(written, (std::vector<std::string>{"THICKNESS=0.0125",
                                               "HEAT_OF_COMBUSTION(1,1)=26000.,    28000.",
                                               "SPEC_ID(1,1)='A'", "X=3*1"}));
  EXPECT_EQ(r.groups[0].items[1].at.line, 1);
  EXPECT_EQ(r.groups[0].items[1].at.column, 27);
  EXPECT_EQ(r.groups[0].items[1].values[1].at.line, 2);
  EXPECT_EQ(r.groups[0].items[1].values[1].at.column, 4);
}

TEST(NamelistReader, GroupsTheModelsDoNotReadAreToldOfAndPassedOver) {
  struct Case {
    const char* text;
    const char* groups;
    const char* notices;
  } cases[] = {
      {"&matl ID='A' /\n&MATL ID='B' /", "2:1 ID='B'",
       "1:1: a MATL group the models do not read (small letters);"},
      {" &Matl ID='A',\n DENSITY=1 /", "",
       "1:2: a MATL group the models do not read (small letters);"},
      {"&SURF ID='S' / &MATL ID='A' /\n&MATL ID='B' / &matl ID='C' /", "2:1 ID='B'",
       "1:16: a MATL group the models do not read (after another group on the line);"
       "2:16: a MATL group the models do not read (after another group on the line);"},
      {"&MATL ID='B' / text &MATLS and &MATL/", "1:1 ID='B'", ""},
      {"&SURF ID='S',\n THICKNESS=0.01 / &MATL ID='X' /", "",
       "2:19: a MATL group the models do not read (after another group on the line);"},
      {"&SURF ID='S', FYI='&MATL A' / FYI='&MATL B' / &MATL ID='C' /", "",
       "1:47: a MATL group the models do not read (after another group on the line);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reading r = Read(c.text);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Summary(r.groups), c.groups);
    EXPECT_EQ(r.notices, c.notices);
  }
}

TEST(NamelistReader, AGroupThatDoesNotParseIsAnErrorAtItsLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"&MATL ID='A'\n DENSITY=1\n", "1:1: the MATL group has no closing /"},
      {"\n  &MATL ID='A\n DENSITY=1 /\n", "2:12: the string has no closing apostrophe"},
      {"&MATL ID=\"A /", "1:10: the string has no closing quotation mark"},
      {"&MATL ID 'A' /", "1:10: = is expected after ID"},
      {"&MATL DENSITY=1.5x /", "1:15: a number is expected"},
      {"&MATL DENSITY=1.5E /", "1:15: the number's exponent has no digits"},
      {"&MATL DENSITY=+ /", "1:15: a number is expected"},
      {"&MATL ID=abc /", "1:10: a value is expected"},
      {"&MATL ID='A'B=1 /", "1:13: a blank, a comma or the closing / is expected after ID's value"},
      {"&MATL X=0*1 /", "1:9: a repeat count must be above 0"},
      {"&MATL X=99999999999*1 /", "1:9: the repeat count is too large"},
      {"&MATL X(1=2 /", "1:10: ) is expected after the subscripts of X"},
      {"&MATL X(A)=2 /", "1:9: a subscript of X is expected"},
      {"&MATL 1X=2 /", "1:7: a parameter name or the closing / is expected"},
      {"&MATL ID='A', (1)=2 /", "1:15: a value is expected"},
      {"&MATL (1)=2 /", "1:7: a parameter name or the closing / is expected"},
      {"&MATL X=(1.0,2.0) /", "1:9: a value is expected"},
      // Less than "&END" ends no group; gfortran refuses it too.
      {"&MATL ID='A' &EN /", "1:14: a value is expected"},
      // A line that begins a group ends another group left open before it.
      {"&SURF ID='S',\n&MATL ID='A' /\n&MATL ID='B'", "3:1: the MATL group has no closing /"},
      {"&MATL ID='A' /\n&MATL ID='B', DENSITY=? /", "2:23: a value is expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Read(c.text).error, c.error);
  }
}

// Each bound taken at its limit, and an error at the first byte or value
// past it, after which nothing more is read.
TEST(NamelistReader, EachBoundIsTakenAtItsLimitAndStopsTheReadingPastIt) {
  const std::string line = std::to_string(NamelistLineBytes + 1);
  const std::string group = std::to_string(NamelistGroupBytes + 1);
  const std::string lineTooLong =
      "the line is longer than 1048576 bytes; the rest of the file is not read";
  const std::string groupTooLong =
      "the MATL group is longer than 65536 bytes; the rest of the file is not read";
  const std::string stringTooLong =
      "the string is longer than 4096 bytes; the rest of the file is not read";
  const std::string tooManyValues = "X has more than 1000 values; the rest of the file is not read";
  const std::string matlA = "\n&MATL ID='A' /\n";
  auto values = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "1,";
    return text;
  };
  std::string thousandOnes = "1";
  for (int i = 1; i < 1000; ++i) thousandOnes += ";1";
  // A MATL group of `bytes` bytes from its '&' to its '/', blanks between.
  auto blankGroup = [](size_t bytes) {
    return "  &MATL ID='A'" + std::string(bytes - 13, ' ') + "/\n";
  };
  // 40 lines of a parameter of 2,000 bytes each: the group passes its bound
  // on line 34, after the 14 bytes of line 1 and 32 lines of 2,001.
  std::string wide = "&MATL ID='A',\n";
  for (int i = 0; i < 40; ++i) wide += "X=" + std::string(1998, '1') + "\n";
  wide += "/\n";
  struct Case {
    const char* title;
    std::string text;
    std::string groups;
    std::string error;
  };
  const Case cases[] = {
      {"a line of text at the bound", std::string(NamelistLineBytes, 'x') + matlA, "2:1 ID='A'",
       ""},
      {"a line at the bound, with CR LF", std::string(NamelistLineBytes, 'x') + "\r" + matlA,
       "2:1 ID='A'", ""},
      {"a line a byte past it", std::string(NamelistLineBytes + 1, 'x') + matlA, "",
       "1:" + line + ": " + lineTooLong},
      {"a line of NUL bytes past it, after a group",
       "&MATL ID='B' /\n" + std::string(NamelistLineBytes + 1, '\0') + matlA, "1:1 ID='B'",
       "2:" + line + ": " + lineTooLong},
      {"a line of another group at the bound",
       "&GEOM VERTS=" + std::string(NamelistLineBytes - 13, '1') + "/" + matlA, "2:1 ID='A'", ""},
      {"a string at the bound", "&MATL ID='" + std::string(NamelistStringBytes, 's') + "' /",
       "1:1 ID='" + std::string(NamelistStringBytes, 's') + "'", ""},
      {"a string at the bound with a doubled quote",
       "&MATL ID='" + std::string(NamelistStringBytes - 1, 's') + "''' /",
       "1:1 ID='" + std::string(NamelistStringBytes - 1, 's') + "''", ""},
      {"a string a byte past it", "&MATL ID='" + std::string(NamelistStringBytes + 1, 's') + "' /",
       "", "1:4107: " + stringTooLong},
      {"a string past it on its second line",
       "&MATL ID='ab\n" + std::string(NamelistStringBytes, 's') + "' /", "",
       "2:4095: " + stringTooLong},
      {"a parameter of 1000 values", "&MATL X=" + values(1000) + " /", "1:1 X=" + thousandOnes, ""},
      {"a parameter of 1001 values", "&MATL X=" + values(1001) + " /", "",
       "1:2009: " + tooManyValues},
      {"1000 values by a repeat count", "&MATL X=999*1,2 /", "1:1 X=999*1;2", ""},
      {"1001 values by a repeat count", "&MATL X=1001*1 /", "", "1:9: " + tooManyValues},
      {"the value past 1000 after a repeat count", "&MATL X=1000*1,2 /", "",
       "1:16: " + tooManyValues},
      {"the 1001st a null value", "&MATL X=1000*1,, /", "", "1:16: " + tooManyValues},
      {"a group at the bound", blankGroup(NamelistGroupBytes), "1:3 ID='A'", ""},
      {"a group a byte past it, its '/' the byte", blankGroup(NamelistGroupBytes + 1), "",
       "1:" + std::to_string(NamelistGroupBytes + 3) + ": " + groupTooLong},
      {"a group past it at a line end",
       "&MATL ID='A'" + std::string(NamelistGroupBytes - 12, ' ') + "\n/\n", "",
       "1:" + group + ": " + groupTooLong},
      {"a group past it at the first byte of a line",
       "&MATL ID='A'" + std::string(NamelistGroupBytes - 13, ' ') + "\n/\n", "",
       "2:1: " + groupTooLong},
      {"a group at the bound over two lines",
       "&MATL ID='A'" + std::string(NamelistGroupBytes - 14, ' ') + "\n/\n", "1:1 ID='A'", ""},
      {"a group past it by its values", wide, "",
       "34:" + std::to_string(65536 - 14 - 32 * 2001 + 1) + ": " + groupTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Reading r = Read(c.text);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(Summary(r.groups).substr(0, 200), c.groups.substr(0, 200));
    EXPECT_EQ(Summary(r.groups).size(), c.groups.size());
  }
}

// Other groups are passed over a line at a time, however many values they
// hold; the warnings kept are bounded, and the last of them says so.
TEST(NamelistReader, OtherGroupsOfAnySizeAndManyWarnings) {
  std::string geom = "&GEOM ID='G', VERTS=\n";
  for (int i = 0; i < 200'000; ++i) geom += "  1.0, 2.0, 3.0,\n";
  Reading r = Read(geom + "/\n&MATL ID='A' /\n");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(Summary(r.groups), "200003:1 ID='A'");

  std::string small;
  for (size_t i = 0; i < NamelistNoticeCount + 2; ++i) small += "&matl ID='a' /\n";
  r = Read(small);
  std::string expected;
  for (size_t i = 1; i <= NamelistNoticeCount; ++i)
    expected += std::to_string(i) + ":1: a MATL group the models do not read (small letters);";
  expected += "101:1: after 100 warnings the rest of the file's are not told;";
  EXPECT_EQ(r.notices, expected);
}

TEST(NamelistReader, AFailingSourceEndsTheReading) {
  int calls = 0;
  NamelistReader reader([&](char* block, size_t size) -> ssize_t {
    if (calls++ > 0) {
      errno = EIO;
      return -1;
    }
    std::string text = "&MATL ID='A' /\n&MATL ID='B'";
    size_t n = std::min(size, text.size());
    std::copy(text.begin(), text.begin() + static_cast<long>(n), block);
    return static_cast<ssize_t>(n);
  });
  NamelistGroup group;
  EXPECT_EQ(reader.next(group), NamelistReader::Next::Group);
  EXPECT_EQ(reader.next(group), NamelistReader::Next::ReadFailed);
  EXPECT_EQ(reader.readErrno(), EIO);
}

}  // namespace
}  // namespace peltori::pelbank
