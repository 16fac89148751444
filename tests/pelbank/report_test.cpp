// pelbank report through the real program: statuses and usage errors, the
// page of the sample bank (its times worked out here from the PELDAT
// fields and the formula), an empty bank, check's warnings marked and
// listed, a material that ignites at or below the ambient; the text rules
// of the page and the numbers of --flux and --ambient, in-process. The
// page's layout is checked in a browser (tests/browser).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <numbers>
#include <regex>

#include "pelbank/arguments.h"
#include "pelbank/bank_in_dir.h"
#include "pelbank/formats/report.h"
#include "support/bank_fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace peltori::testing {
namespace {

const std::string Usage = "usage: pelbank check [DIR]\n";

TEST(ReportUsage, BadOptionsAreUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"--flux", "0"}, "--flux must be a number of kW/m2 above 0, not \"0\""},
      {{"--flux", "-5"}, "--flux must be a number of kW/m2 above 0, not \"-5\""},
      {{"--flux=25x"}, "--flux must be a number of kW/m2 above 0, not \"25x\""},
      {{"--flux", "25 30"}, "--flux must be a number of kW/m2 above 0, not \"25 30\""},
      {{"--flux", "2*5"}, "--flux must be a number of kW/m2 above 0, not \"2*5\""},
      {{"--flux", "1E999"}, "--flux must be a number of kW/m2 above 0, not \"1E999\""},
      {{"--flux"}, "--flux needs a number"},
      {{"--flux", "25", "--flux", "30"}, "--flux is given twice"},
      {{"--ambient", "-273.15"},
       "--ambient must be a number of degrees Celsius above -273.15, not \"-273.15\""},
      {{"--ambient", "warm"},
       "--ambient must be a number of degrees Celsius above -273.15, not \"warm\""},
      {{"--ambient="}, "--ambient must be a number of degrees Celsius above -273.15, not \"\""},
      {{"--title"}, "--title needs a text"},
      {{"--format", "csv"}, "unknown option --format for report"},
      {{"a", "b"}, "report takes at most one directory"},
  };
  TempDir dir;
  CopySampleBank(dir);
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"report"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    RunResult r = RunPelbank(arguments, dir.path());
    EXPECT_EQ(r.exitStatus, 2) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1 + Usage.size()),
              "pelbank: " + c.message + "\n" + Usage);
  }
}

TEST(ReportUsage, NumbersAreReadAsTheFreeFormReaderReadsThem) {
  // A word too long for a number; the cases point into it.
  const std::string seventyOnes(70, '1');
  struct Case {
    const char* word;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"25", 25},
      {"+7", 7},
      {"2.5E1", 25},
      {"1.5D1", 15},
      {".5", 0.5},
      {"-40", -40},
      {"1.5-3", 1.5e-3},
      {"", {}},
      {"2x", {}},
      {"2 5", {}},
      {"2,5", {}},
      {"2/", {}},
      {"3*5", {}},
      {"1E999", {}},
      {"-", {}},
      {"25\n", {}},
      {"E5", {}},
      {"1.2.3", {}},
      {seventyOnes.c_str(), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(pelbank::WholeFreeFormNumber(c.word), c.value) << c.word;
}

TEST(ReportText, EveryByteBecomesTextThePageShows) {
  struct Case {
    std::string bytes;
    std::string html;
  };
  const Case cases[] = {
      {"<b>&\"'", "&lt;b&gt;&amp;&quot;&#39;"},
      {"a\x01"
       "b\x1b\x7f"
       "c\td",
       "a?b??c\td"},
      {"caf\xE9", "caf\xC3\xA9"},        // Latin-1 é
      {"caf\xC3\xA9", "caf\xC3\xA9"},    // UTF-8 é as it stands
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},  // the euro sign
      {"\xE2\x82", "\xC3\xA2?"},         // a cut sequence: Latin-1 â, then a C1 byte
      {"\x85\xC2\x85", "??"},            // C1 controls, raw or in UTF-8
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},  // an overlong form: Latin-1 À and ¯
  };
  for (const Case& c : cases) EXPECT_EQ(pelbank::HtmlText(c.bytes), c.html) << c.bytes;
}

// PELDAT's fields of one record, as numbers.
std::vector<double> Fields(const std::string& record) {
  std::vector<double> values;
  for (size_t at = 0; at + 10 <= record.size() && values.size() < 40; at += 10) {
    std::string field = record.substr(at, 10);
    size_t e = field.find('E');
    values.push_back(std::stod("0" + field.substr(0, e)) *
                     std::pow(10.0, std::stoi(field.substr(e + 1))));
  }
  return values;
}

TEST(Report, SampleBankPageHoldsItsTableAndTimes) {
  TempDir dir;
  CopySampleBank(dir);
  RunResult r = RunPelbank({"report", "."}, dir.path());
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, 16), "<!DOCTYPE html>\n");
  EXPECT_NE(r.out.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(r.out.find("<dt>Materials</dt><dd>8</dd>"), std::string::npos);
  EXPECT_NE(r.out.find("<dt>Heat flux</dt><dd>25 kW/m²</dd>"), std::string::npos);
  EXPECT_NE(r.out.find("<dt>Ambient temperature</dt><dd>20 °C</dd>"), std::string::npos);
  EXPECT_NE(r.out.find("<dd>pelbank 1.0</dd>"), std::string::npos);
  // Two reports of one bank are the same bytes: nothing of the time.
  EXPECT_EQ(RunPelbank({"report", "."}, dir.path()).out, r.out);

  // Each bar's time, from the bank's own digits and the formula.
  std::string values = SampleFile("PELDAT");
  std::vector<std::string> records;
  for (size_t at = 0; at < values.size();) {
    size_t end = values.find("\r\n", at);
    records.push_back(values.substr(at, end - at));
    at = end + 2;
  }
  std::regex bar("<g class=\"bar\" data-number=\"(\\d+)\">.*?<text class=\"time\"[^>]*>([^<]*) s<");
  std::vector<std::pair<int, double>> bars;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), bar);
       it != std::sregex_iterator(); ++it)
    bars.emplace_back(std::stoi((*it)[1]), std::stod((*it)[2]));
  ASSERT_EQ(bars.size(), 4u);  // PINE, OAK, PMMA, the foam: the others have no ZKOIG
  double previous = 0;
  for (auto [number, shown] : bars) {
    std::vector<double> v = Fields(records[number - 1]);
    double rise = (v[16] - 273.15 - 20) / 25000;
    double t = std::numbers::pi / 4 * v[0] * v[2] * v[1] * rise * rise;
    EXPECT_NEAR(shown, t, t * 0.005) << number;
    EXPECT_GE(t, previous);
    previous = t;
  }
  EXPECT_NE(r.out.find("<p class=\"not-drawn\">not drawn: GYPSUM BOARD (no ZKOIG), CONCRETE (no "
                       "ZKOIG), GLASS FIBRE INSULATION (no ZKOIG), STEEL (no ZKOIG)</p>"),
            std::string::npos);
  // PINE's ignition temperature, .62300E+03 K, in decimal: 349.85, not 349.85000000000002.
  EXPECT_NE(r.out.find("<td class=\"number\">349.85</td>"), std::string::npos);
}

TEST(Report, TitleAndDirectoryAreEscaped) {
  TempDir dir;
  std::string name = "a<b>&\x01";
  dir.write("x", "");
  std::string bankDir = dir.pathOf(name);
  ASSERT_EQ(::mkdir(bankDir.c_str(), 0755), 0);
  TempDir sample;
  CopySampleBank(sample);
  for (const char* f : {"PELNAM", "PELDAT"}) {
    std::string bytes = sample.read(f);
    FILE* out = std::fopen((bankDir + "/" + f).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  RunResult r = RunPelbank({"report", "--title", "Walls & <floors>", name}, dir.path());
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("<h1>Walls &amp; &lt;floors&gt;</h1>"), std::string::npos);
  // EscapedText first (\x01), then entities.
  EXPECT_NE(r.out.find("<dt>Directory</dt><dd>a&lt;b&gt;&amp;\\x01</dd>"), std::string::npos);
}

TEST(Report, EmptyBankAndMissingBank) {
  TempDir empty;
  empty.write("PELNAM", Terminator);
  empty.write("PELDAT", "");
  RunResult r = RunPelbank({"report"}, empty.path());
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("<dt>Materials</dt><dd>0</dd>"), std::string::npos);
  EXPECT_NE(r.out.find("The bank holds no materials"), std::string::npos);
  EXPECT_NE(r.out.find("<dd>the current directory</dd>"), std::string::npos);
  EXPECT_EQ(r.out.find("<svg"), std::string::npos);

  TempDir none;
  r = RunPelbank({"report"}, none.path());
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "pelbank: no data bank in the current directory (no PELNAM there)\n");
  EXPECT_FALSE(none.exists("PELNAM"));
}

TEST(Report, LostStandardOutputIsStatusTwo) {
  TempDir dir;
  CopySampleBank(dir);
  RunResult r = RunPelbankLosingOutput({"report"}, dir.path(), LostOutput::FullDevice);
  EXPECT_EQ(r.exitStatus, 2);
  EXPECT_EQ(r.err.rfind("pelbank: cannot write to standard output: ", 0), 0u) << r.err;
}

TEST(Report, CheckWarningsAreMarkedAndListedInCheckWords) {
  TempDir dir;
  // PINE with its specific heat in kJ and a negative ZKOPY, OAK given twice.
  std::string pine =
      ".14000E+00.28500E+01.64000E+03.90000E+00.00000E+00.59000E+01.70000E+00"
      ".17900E+08.18000E+07-.5730E+03";
  dir.write("PELNAM",
            NameRecord("PINE", "kJ") + NameRecord("OAK") + NameRecord("OAK") + Terminator);
  dir.write("PELDAT", ValueRecord({pine + std::string(300, ' ')}) + ValueRecord(TaggedValues(2)) +
                          ValueRecord(TaggedValues(3)));
  RunResult check = RunPelbank({"check"}, dir.path());
  ASSERT_EQ(check.exitStatus, 1) << check.out;
  RunResult r = RunPelbank({"report"}, dir.path());
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // Every line of check, in the list and in the title of its cell.
  for (size_t at = 0; at < check.out.size();) {
    size_t end = check.out.find('\n', at);
    std::string line = pelbank::HtmlText(check.out.substr(at, end - at));
    at = end + 1;
    EXPECT_NE(r.out.find("<li>" + line + "</li>"), std::string::npos) << line;
    EXPECT_NE(r.out.find("warned\" title=\"" + line + "\">"), std::string::npos) << line;
  }
  EXPECT_NE(r.out.find("<td class=\"number warned\" title=\"PELDAT:1:11: warning: material 1 "
                       "&quot;PINE&quot;: ZCOZZ .28500E+01 J/(KG K) is below 50: looks like "
                       "kJ/(kg K)\">0.00285</td>"),
            std::string::npos);
  EXPECT_NE(r.out.find("<td class=\"warned\" title=\"PELNAM:3:1: warning: material 3 "
                       "&quot;OAK&quot; has the same name as material 2 (line 2)\">OAK</td>"),
            std::string::npos);
  EXPECT_NE(r.out.find(">-846.15</td>"), std::string::npos);  // -.5730E+03 K in Celsius
}

TEST(Report, IgnitionAtOrBelowTheAmbientIsNamedNotDrawn) {
  TempDir dir;
  CopySampleBank(dir);
  RunResult r = RunPelbank({"report", "--ambient", "349.85", "--flux", "50"}, dir.path());
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // PINE and OAK ignite at 349.85 C: still points, but no bars.
  EXPECT_NE(r.out.find("data-number=\"3\"><circle"), std::string::npos);
  EXPECT_EQ(r.out.find("<g class=\"bar\" data-number=\"3\">"), std::string::npos);
  EXPECT_EQ(r.out.find("<g class=\"bar\" data-number=\"4\">"), std::string::npos);
  EXPECT_NE(r.out.find("<g class=\"bar\" data-number=\"6\">"), std::string::npos);
  EXPECT_NE(r.out.find("PINE (ZKOIG 349.85 °C, at or below the ambient 349.85 °C), OAK (ZKOIG "
                       "349.85 °C, at or below the ambient 349.85 °C)"),
            std::string::npos);
  EXPECT_NE(r.out.find("<h2>Times to ignition at 50 kW/m²</h2>"), std::string::npos);
}

}  // namespace
}  // namespace peltori::testing
