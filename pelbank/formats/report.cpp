/*
 * Builds one HTML page about a data bank: a summary, a table of all materials, the findings of the
 * check, and two inline SVG charts. ReportPage drives it all and appends the sections in page
 * order. Findings reach the table through a map from cell to title text, while ChartMaterials
 * picks once the materials that both charts start from. Text from the bank, the findings and the
 * settings is escaped by HtmlText before it is joined to markup, so the helpers that receive it as
 * finished HTML must not escape it again. The two chart functions need at least one material,
 * which ReportPage checks before it calls them.
 */
#include "pelbank/formats/report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

#include "bank/property_catalogue.h"
#include "pelbank/formats/columns.h"
#include "pelbank/formats/json.h"
#include "pelbank/formats/namelist_decimal.h"
#include "recio/message_text.h"

namespace peltori::pelbank {

namespace {

// These index MaterialRecord::values directly, whose items count from 1. A material needs all four
// above 0 to be drawn.
constexpr int ConductivityItem = 1;
constexpr int SpecificHeatItem = 2;
constexpr int DensityItem = 3;
constexpr int IgnitionItem = 17;
constexpr int ValueColumnWidth = 10;  // the columns of one value in a PELDAT record

// How a catalogued value is read: its symbol, its reading unit and the
// conversion from the stored unit (a power of ten, or kelvin to Celsius).
struct ReadingUnit {
  int item;
  std::string_view what;  // the symbol or a short name
  std::string_view unit;  // empty: a number without unit, as stored
  int powerOfTen = 0;
  bool celsius = false;
};

// The order here is the order of the table's columns, but each entry finds its value and its mark
// by `item`. The names hold ready HTML and are written without escaping. With -3 a specific heat
// of 1400 J/(kg·K) reads as 1.4 kJ/(kg·K); with -6 a heat of 25000000 J/kg reads as 25 MJ/kg.
constexpr std::array<ReadingUnit, PropertiesInUse> ReadingUnits{{
    {1, "k", "W/(m·K)"},
    {2, "c", "kJ/(kg·K)", -3},
    {3, "ρ", "kg/m³"},
    {4, "ε", ""},
    {5, "air/fuel", ""},
    {6, "stoich. air/fuel", ""},
    {7, "χ", ""},
    {8, "ΔH<sub>c</sub>", "MJ/kg", -6},
    {9, "L<sub>v</sub>", "MJ/kg", -6},
    {10, "T<sub>p</sub>", "°C", 0, true},
    {11, "Y<sub>CO2</sub>", ""},
    {12, "Y<sub>CO</sub>", ""},
    {13, "Y<sub>s</sub>", ""},
    {14, "Y<sub>HC</sub>", ""},
    {15, "Y<sub>H2O</sub>", ""},
    {16, "spread", ""},
    {17, "T<sub>ig</sub>", "°C", 0, true},
    {18, "ψ", ""},
    {19, "t<sub>burn</sub>", "s"},
    {20, "κ", "1/m"},
}};

// Kelvin needs an offset, not a factor, so for a Celsius entry the power of ten is ignored.
double InReadingUnit(double value, const ReadingUnit& unit) {
  return unit.celsius ? CelsiusOfBankValue(value) : BankValueTimesTen(value, unit.powerOfTen);
}

std::string Number(double value) { return ShortestNumberText(value); }

// A coordinate of the charts, to a tenth of a unit.
std::string At(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string s = text;
  // A small negative such as -0.04 prints as "-0.0"; the sign is dropped so that the same position
  // always has the same text.
  if (s == "-0.0") s = "0.0";
  return s;
}

// A time in seconds for a label: three significant digits, whole seconds
// from 100 up.
std::string Seconds(double seconds) {
  char text[64];
  // The test is on the value before rounding, but the two forms meet: 99.97 goes through %.3g and
  // still prints as 100. Below that, 19.242 prints as 19.2.
  if (seconds >= 100)
    std::snprintf(text, sizeof text, "%.0f", seconds);
  else
    std::snprintf(text, sizeof text, "%.3g", seconds);
  return std::string(text) + " s";
}

// Writes the two-byte UTF-8 form of a Latin-1 character, whose code point equals its byte. For E9
// the top two bits give C3 and the low six give A9. It holds only for bytes from 80 up; ASCII must
// not come here.
void AppendLatin1(std::string& out, unsigned char byte) {
  out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
  out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
}

// One material's values for the charts, each as stored.
struct Drawn {
  int number = 0;
  std::string name;     // HtmlText, without padding
  double inertia = 0;   // kW2 s / (m4 K2)
  double ignition = 0;  // degrees C
  double seconds = 0;
};

// The materials that the ignitability chart can draw, and why each other
// cannot ("no ZKOIG").
struct ChartData {
  std::vector<Drawn> drawn;
  std::vector<std::string> notDrawn;  // HTML: "NAME (no ZKOIG)"
};

// Goes through the slots in bank order, from 1 to count, and puts each material in exactly one of
// the two lists. What it lets through has four values above 0, which the logarithm of the inertia
// relies on later.
ChartData ChartMaterials(const DataBank& bank) {
  ChartData data;
  for (int number = 1; number <= bank.count; ++number) {
    const MaterialRecord& m = bank.slot(number);
    std::string lacking;
    for (int item : {ConductivityItem, DensityItem, SpecificHeatItem, IgnitionItem}) {
      // The value is tested as stored, the same form that the inertia is computed from. All four
      // items are looked at before deciding, so the reason names everything that is lacking, as in
      // "NAME (no ZKOIG, ...)" style lists joined by commas.
      double stored = BankValueTimesTen(m.values[item], 0);
      if (stored > 0) continue;
      lacking += lacking.empty() ? "" : ", ";
      lacking += stored == 0 ? "no " + ItemColumn(item) : ItemColumn(item) + " negative";
    }
    std::string name = HtmlText(WithoutPadding(m.name.view()));
    if (!lacking.empty()) {
      data.notDrawn.push_back(name.append(" (").append(lacking).append(")"));
      continue;
    }
    Drawn d;
    d.number = number;
    d.name = name;
    double k = BankValueTimesTen(m.values[ConductivityItem], 0);
    double rho = BankValueTimesTen(m.values[DensityItem], 0);
    double c = BankValueTimesTen(m.values[SpecificHeatItem], 0);
    // The product is in W²·s/(m⁴·K²), and 1e6 turns W² into kW². With k 0.2, ρ 1000 and c 2500 the
    // product is 500000 and the inertia 0.5. ReportPage multiplies by 1e6 again before it computes
    // a time, so the two factors must change together.
    d.inertia = k * rho * c / 1e6;
    d.ignition = CelsiusOfBankValue(m.values[IgnitionItem]);
    data.drawn.push_back(d);
  }
  return data;
}

// A step of 1, 2 or 5 times a power of ten that divides `span` into at
// most `most` parts.
double NiceStep(double span, int most) {
  // Starts from the power of ten at or below span / most, then takes the first factor that is
  // coarse enough. For a span of 380 in at most 5 parts that is 76, so the base is 10; steps 10,
  // 20 and 50 give 38, 19 and 7.6 parts, and 100 gives 3.8 and is returned. The span must be above
  // 0 for the logarithm; both callers see to that.
  double step = std::pow(10.0, std::floor(std::log10(span / most)));
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (span / (step * factor) <= most) return step * factor;
  // Reached only if rounding makes even the factor 10 fail.
  return step * 10;
}

// The ignitability chart's box: the plot between the axes, the room for
// the axis labels around it, and the legend on the right.
constexpr double ChartWidth = 900, ChartHeight = 500;
// In SVG units, with y growing downwards, so PlotBottom is the larger number. The 220 units right
// of the plot hold the legend.
constexpr double PlotLeft = 80, PlotRight = 680, PlotTop = 40, PlotBottom = 440;

// The data must hold at least one drawn material: with none, the limits below would stay infinite
// and every coordinate would be meaningless.
std::string Ignitability(const ChartData& data) {
  std::string svg;
  // Whole decades from the floor to the ceiling of log10 of the values.
  double low = HUGE_VAL, high = -HUGE_VAL, cold = HUGE_VAL, hot = -HUGE_VAL;
  for (const Drawn& d : data.drawn) {
    // An inertia of 0.5 has the logarithm -0.3, so it asks for the decades from -1 to 0, an axis
    // from 0.1 to 1.
    low = std::min(low, std::floor(std::log10(d.inertia)));
    high = std::max(high, std::ceil(std::log10(d.inertia)));
    cold = std::min(cold, d.ignition);
    hot = std::max(hot, d.ignition);
  }
  // When all the inertias are the same exact power of ten, floor and ceiling agree. One more
  // decade keeps x from dividing by 0.
  if (high <= low) high = low + 1;
  // The temperatures in steps of 100 degrees or more, at most 10 of them.
  double step = std::max(100.0, NiceStep(std::max(hot - cold, 1.0), 10));
  // Rounds outwards to whole steps. Temperatures from 370 to 450 with a step of 100 give an axis
  // from 300 to 500.
  double bottom = step * std::floor(cold / step), top = step * std::ceil(hot / step);
  // The same guard for y: if every temperature is exactly 400, bottom and top are both 400 until a
  // step is added.
  if (top <= bottom) top = bottom + step;

  // Linear in the logarithm. With the axis from 0.1 to 1, an inertia of 0.5 lies 0.699 of the way
  // along, at 80 + 0.699 * 600 = 499.4.
  auto x = [&](double inertia) {
    return PlotLeft + (std::log10(inertia) - low) / (high - low) * (PlotRight - PlotLeft);
  };
  // Subtracts from PlotBottom because SVG counts y downwards. On an axis from 300 to 500, a
  // temperature of 370 lands at 440 - 0.35 * 400 = 300.
  auto y = [&](double celsius) {
    return PlotBottom - (celsius - bottom) / (top - bottom) * (PlotBottom - PlotTop);
  };

  svg += "<svg id=\"ignitability\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         At(ChartWidth) + " " + At(ChartHeight) + "\" width=\"" + At(ChartWidth) + "\" height=\"" +
         At(ChartHeight) + "\" role=\"img\" aria-labelledby=\"ignitability-title\">\n";
  svg +=
      "<title id=\"ignitability-title\">Ignitability: thermal inertia against ignition "
      "temperature</title>\n";
  // Grid and ticks: each decade on x, each step on y.
  for (double decade = low; decade <= high; ++decade) {
    // x takes an inertia, not a logarithm, so the decade is raised to a power first. Grid lines
    // and points thus share one mapping and cannot drift apart.
    std::string at = At(x(std::pow(10.0, decade)));
    svg += "<line class=\"grid\" x1=\"" + at + "\" y1=\"" + At(PlotTop) + "\" x2=\"";
    svg += at + "\" y2=\"" + At(PlotBottom) + "\"/>\n";
    // The label is 10 with the exponent as a raised tspan, so it must be the whole number itself,
    // -1 for 0.1.
    svg += "<text class=\"tick x-tick\" x=\"" + at + "\" y=\"" + At(PlotBottom + 20) +
           "\" text-anchor=\"middle\">10<tspan dy=\"-5\" font-size=\"8\">" +
           std::to_string(static_cast<int>(decade)) + "</tspan></text>\n";
  }
  // The half step of slack lets the line at `top` be drawn even if the repeated additions end
  // slightly above it.
  for (double t = bottom; t <= top + step / 2; t += step) {
    std::string at = At(y(t));
    svg += "<line class=\"grid\" x1=\"" + At(PlotLeft) + "\" y1=\"" + at + "\" x2=\"";
    svg += At(PlotRight) + "\" y2=\"" + at + "\"/>\n";
    svg += "<text class=\"tick y-tick\" x=\"" + At(PlotLeft - 6) + "\" y=\"" + At(y(t) + 4) +
           "\" text-anchor=\"end\">" + Number(t) + "</text>\n";
  }
  svg += "<line class=\"axis x-axis\" x1=\"" + At(PlotLeft) + "\" y1=\"" + At(PlotBottom) +
         "\" x2=\"" + At(PlotRight) + "\" y2=\"" + At(PlotBottom) + "\"/>\n";
  svg += "<line class=\"axis y-axis\" x1=\"" + At(PlotLeft) + "\" y1=\"" + At(PlotTop) +
         "\" x2=\"" + At(PlotLeft) + "\" y2=\"" + At(PlotBottom) + "\"/>\n";
  svg += "<text class=\"axis-label\" x=\"" + At((PlotLeft + PlotRight) / 2) + "\" y=\"" +
         At(PlotBottom + 45) +
         "\" text-anchor=\"middle\">thermal inertia kρc, (kW/(m²·K))²·s, logarithmic</text>\n";
  svg += "<text class=\"axis-label\" transform=\"translate(20 " + At((PlotTop + PlotBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\">ignition temperature ZKOIG, °C</text>\n";
  // The legend, right of the plot.
  double legend = PlotRight + 30;
  svg += "<g class=\"legend\"><circle cx=\"" + At(legend) + "\" cy=\"" + At(PlotTop + 10) +
         "\" r=\"4\"/><text x=\"" + At(legend + 10) + "\" y=\"" + At(PlotTop + 14) +
         "\">a material</text><text x=\"" + At(legend + 10) + "\" y=\"" + At(PlotTop + 30) +
         "\">(k, ρ, c, ZKOIG</text><text x=\"" + At(legend + 10) + "\" y=\"" + At(PlotTop + 46) +
         "\">all given)</text></g>\n";
  // Each point with its name above it: to the right of a point in the left
  // half, to the left of one in the right half, so that no name reaches an
  // axis or past the plot (a name is 23 characters at most).
  for (const Drawn& d : data.drawn) {
    double px = x(d.inertia), py = y(d.ignition);
    // The side is chosen by the middle of the plot, 380. The point at 499.4 gets its name ending
    // at 494.4, while one at 200 gets it starting at 205.
    bool right = px < (PlotLeft + PlotRight) / 2;
    svg += "<g class=\"point\" data-number=\"" + std::to_string(d.number) + "\"><circle cx=\"" +
           At(px) + "\" cy=\"" + At(py) + "\" r=\"4\"/><text x=\"" + At(right ? px + 5 : px - 5) +
           "\" y=\"" + At(py - 6) + "\" text-anchor=\"" + (right ? "start" : "end") + "\">" +
           d.name + "</text></g>\n";
  }
  svg += "</svg>\n";
  return svg;
}

// The bar chart's box: names on the left of the bars' axis, times after
// each bar's end.
constexpr double BarsWidth = 900;
constexpr double BarsLeft = 200, BarsRight = 760, BarsTop = 20, BarHeight = 18;

// Takes the bars by value because it sorts them, which leaves the caller's order alone. There must
// be at least one bar, since the longest is read from the back, and `seconds` must already be
// filled in.
std::string IgnitionBars(std::vector<Drawn> bars) {
  // Stable, so materials with equal times stay in the order they came in, that of the bank.
  std::stable_sort(bars.begin(), bars.end(),
                   [](const Drawn& a, const Drawn& b) { return a.seconds < b.seconds; });
  double longest = bars.back().seconds;
  // NiceStep cannot take a span of 0, so a longest time of 0 gets a step of 1 and, below, an end
  // of 1, which keeps x from dividing by 0. A longest time of 380 gives a step of 100 and an axis
  // to 400.
  double step = longest > 0 ? NiceStep(longest, 5) : 1;
  double end = step * std::ceil(longest / step);
  if (end <= 0) end = step;
  // The chart grows with the number of bars. Three bars put the axis at 20 + 54 + 6 = 80 and make
  // the chart 120 high; the last 40 hold the tick numbers and the axis label.
  double bottom = BarsTop + BarHeight * static_cast<double>(bars.size()) + 6;
  double height = bottom + 40;
  auto x = [&](double seconds) { return BarsLeft + seconds / end * (BarsRight - BarsLeft); };

  std::string svg = "<svg id=\"ignition\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
                    At(BarsWidth) + " " + At(height) + "\" width=\"" + At(BarsWidth) +
                    "\" height=\"" + At(height) +
                    "\" role=\"img\" aria-labelledby=\"ignition-title\">\n";
  svg += "<title id=\"ignition-title\">Times to ignition, shortest first</title>\n";
  // The same half step of slack as on the other chart's temperature axis, here for the line at
  // `end`.
  for (double t = 0; t <= end + step / 2; t += step) {
    std::string at = At(x(t));
    svg += "<line class=\"grid\" x1=\"" + at + "\" y1=\"" + At(BarsTop) + "\" x2=\"";
    svg += at + "\" y2=\"" + At(bottom) + "\"/>\n";
    svg += "<text class=\"tick x-tick\" x=\"" + at + "\" y=\"" + At(bottom + 16) +
           "\" text-anchor=\"middle\">" + Number(t) + "</text>\n";
  }
  for (size_t i = 0; i < bars.size(); ++i) {
    const Drawn& d = bars[i];
    // Each bar has a row 18 high: the rectangle is 12 high and starts 3 down, which leaves 3 free
    // under it. The name and the time share one baseline, 13 down.
    double top = BarsTop + BarHeight * static_cast<double>(i);
    svg += "<g class=\"bar\" data-number=\"" + std::to_string(d.number) +
           "\"><text class=\"name\" x=\"" + At(BarsLeft - 6) + "\" y=\"" + At(top + 13) +
           "\" text-anchor=\"end\">" + d.name + "</text><rect x=\"" + At(BarsLeft) + "\" y=\"" +
           At(top + 3) + "\" width=\"" + At(x(d.seconds) - BarsLeft) + "\" height=\"" +
           At(BarHeight - 6) + "\"/><text class=\"time\" x=\"" + At(x(d.seconds) + 4) + "\" y=\"" +
           At(top + 13) + "\">" + Seconds(d.seconds) + "</text></g>\n";
  }
  svg += "<line class=\"axis x-axis\" x1=\"" + At(BarsLeft) + "\" y1=\"" + At(bottom) + "\" x2=\"" +
         At(BarsRight) + "\" y2=\"" + At(bottom) + "\"/>\n";
  svg += "<line class=\"axis y-axis\" x1=\"" + At(BarsLeft) + "\" y1=\"" + At(BarsTop) +
         "\" x2=\"" + At(BarsLeft) + "\" y2=\"" + At(bottom) + "\"/>\n";
  svg += "<text class=\"axis-label\" x=\"" + At((BarsLeft + BarsRight) / 2) + "\" y=\"" +
         At(bottom + 34) + "\" text-anchor=\"middle\">time to ignition, s</text>\n";
  svg += "</svg>\n";
  return svg;
}

// Written into the page's head, so the page needs no stylesheet beside it. The class names and ids
// here are repeated as literals in the markup of the functions around it; a rename has to be made
// in both places.
constexpr std::string_view Style =
    "body{font-family:sans-serif;margin:1.5em;color:#1a1a1a;background:#fff}"
    "h1{font-size:1.5em}h2{font-size:1.2em;margin-top:1.5em}"
    "#summary{display:grid;grid-template-columns:max-content auto;gap:.1em 1em}"
    "#summary dt{font-weight:bold}#summary dd{margin:0}td.comment{min-width:18em}"
    "div.wide{overflow-x:auto}table{border-collapse:collapse;font-size:.8em}"
    "th,td{border:1px solid #bbb;padding:.2em .4em;vertical-align:top}"
    "th{background:#eef1f5}td.number{text-align:right;font-variant-numeric:tabular-nums}"
    "td.warned{background:#ffe08a}th .unit{font-weight:normal}"
    "svg{max-width:100%;height:auto;font-family:monospace;font-size:11px}"
    "svg .axis{stroke:#1a1a1a;stroke-width:1.5}svg .grid{stroke:#e3e3e3;stroke-width:1}"
    "svg .point circle,svg .legend circle{fill:#c0392b}svg .bar rect{fill:#2e6da4}"
    "svg .axis-label{font-family:sans-serif;font-size:12px}"
    "@media print{td.warned{outline:2px solid #000}}";

struct CellMark {
  std::string titles;  // check's lines, one per line
};

// The cell of the table that a finding points at: material, then column
// 0 name, 1 comment, 2 + item - 1 a value.
std::map<std::pair<int, int>, CellMark> Marks(const DataBank& bank,
                                              const std::vector<Finding>& findings,
                                              const std::string& nameFile,
                                              const std::string& valueFile) {
  std::map<std::pair<int, int>, CellMark> marks;
  for (const Finding& f : findings) {
    // The line number of a finding is used as the material's number, record n being material n. A
    // finding outside 1 to count belongs to no row and is left out here, though the list of
    // warnings still shows it. The test also keeps the narrowing to int below in range.
    if (f.at.line < 1 || f.at.line > bank.count) continue;
    int material = static_cast<int>(f.at.line);
    int cell = -1;
    // The names are compared as plain text, so the caller must pass them spelled as the findings
    // spell them, or no cell is marked.
    if (f.file == nameFile) {
      cell = f.at.column > NameWidth ? 1 : 0;
    } else if (f.file == valueFile) {
      // Columns count from 1: columns 1 to 10 are item 1, and column 35 gives 34 / 10 + 1 = 4, so
      // cell 5. Items past PropertiesInUse have no column in the table and stay unmarked.
      long item = (f.at.column - 1) / ValueColumnWidth + 1;
      if (item >= 1 && item <= PropertiesInUse) cell = 2 + static_cast<int>(item) - 1;
    }
    if (cell < 0) continue;
    std::string line = FormatFinding(f);
    line.pop_back();  // its line end
    CellMark& mark = marks[{material, cell}];
    // Added as a character reference after the escaping of each line, so the browser shows a line
    // break in the tooltip. Put in before HtmlText, its ampersand would be escaped and the
    // reference shown as text.
    if (!mark.titles.empty()) mark.titles += "&#10;";
    mark.titles += HtmlText(line);
  }
  return marks;
}

// Takes `content` as finished HTML and the titles as already escaped text. The class attribute is
// left out altogether when there is neither a class nor a mark.
std::string Cell(const std::map<std::pair<int, int>, CellMark>& marks, int material, int cell,
                 std::string_view cls, const std::string& content) {
  std::string td = "<td";
  std::string classes(cls);
  auto mark = marks.find({material, cell});
  if (mark != marks.end()) classes += classes.empty() ? "warned" : " warned";
  if (!classes.empty()) td += " class=\"" + classes + "\"";
  if (mark != marks.end()) td += " title=\"" + mark->second.titles + "\"";
  return td + ">" + content + "</td>";
}

std::string Table(const DataBank& bank, const std::vector<Finding>& findings,
                  const std::string& nameFile, const std::string& valueFile) {
  // Worked out once for the whole table; each cell then only looks itself up.
  auto marks = Marks(bank, findings, nameFile, valueFile);
  std::string html =
      "<div class=\"wide\"><table id=\"materials\">\n<thead><tr><th>No.</th><th>Name</th>"
      "<th>Comment (source)</th>";
  for (const ReadingUnit& unit : ReadingUnits) {
    html += "<th title=\"" +
            HtmlText(WithoutPadding(PropertyCatalogue(unit.item).description.view())) + "\">" +
            ItemColumn(unit.item) + "<br><span class=\"unit\">" + std::string(unit.what);
    if (!unit.unit.empty()) html += ", " + std::string(unit.unit);
    html += "</span></th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  for (int number = 1; number <= bank.count; ++number) {
    const MaterialRecord& m = bank.slot(number);
    html += "<tr><td class=\"number\">" + std::to_string(number) + "</td>";
    html += Cell(marks, number, 0, "", HtmlText(WithoutPadding(m.name.view())));
    html += Cell(marks, number, 1, "comment", HtmlText(WithoutPadding(m.comment.view())));
    for (const ReadingUnit& unit : ReadingUnits) {
      double value = m.values[unit.item];
      // Zero is tested before the conversion, because it means "not given": a temperature left at
      // 0 would otherwise show as a reading far below zero in degrees Celsius.
      std::string text = value == 0 ? "" : Number(InReadingUnit(value, unit));
      // Must number the cells as Marks does: 0 and 1 are the name and the comment, so item 1 is
      // cell 2.
      html += Cell(marks, number, 2 + unit.item - 1, "number", text);
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n</table></div>\n";
  return html;
}

// The entries are ready HTML, with their material names escaped when they were made. An empty list
// gives no paragraph at all.
std::string NotDrawn(const std::vector<std::string>& names) {
  if (names.empty()) return "";
  std::string html = "<p class=\"not-drawn\">not drawn: ";
  for (size_t i = 0; i < names.size(); ++i) html += (i ? ", " : "") + names[i];
  return html + "</p>\n";
}

}  // namespace

// Turns bytes of uncertain encoding into text fit for both element content and quoted attributes.
// Well-formed UTF-8 passes unchanged, any other high byte is read as Latin-1, and control
// characters become a question mark.
std::string HtmlText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80) {
      size_t length = WellFormedUtf8Length(bytes.substr(i));
      // U+0080 to U+009F, C1 controls, are the two bytes C2 80 to C2 9F.
      bool c1 = length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0;
      // The whole sequence is copied at once, since its later bytes, seen alone, would be taken
      // for Latin-1.
      if (length > 0 && !c1) {
        out.append(bytes.substr(i, length));
        i += length;
        continue;
      }
      // One question mark stands for the pair, so both bytes are skipped.
      if (c1) {
        out.push_back('?');
        i += 2;
        continue;
      }
      // A lone byte from 80 to 9F would be a C1 control in Latin-1 as well, so it gets the same
      // question mark. From A0 up it is a printable character's code: a lone E9 comes out as é.
      if (byte < 0xA0)
        out.push_back('?');
      else
        AppendLatin1(out, byte);
      ++i;
      continue;
    }
    switch (byte) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      // Both kinds of quote are escaped so that the result can also stand inside an attribute, as
      // the cell titles do.
      case '\'': out += "&#39;"; break;
      default: out.push_back(IsControlByte(byte) ? '?' : static_cast<char>(byte));
    }
    ++i;
  }
  return out;
}

// Takes SI units except for the flux, which is in kW/m² and is multiplied by 1000. The rise is
// squared, so an ignition temperature below the ambient would give a plausible positive time; the
// caller has to exclude that case, and a flux of 0. With kρc 500000, 370 °C, 20 °C and 50 kW/m²,
// 350 / 50000 is 0.007 and the time about 19.2 s.
double TimeToIgnition(double conductivity, double density, double specificHeat,
                      double ignitionCelsius, double ambientCelsius, double fluxKilowatts) {
  double rise = (ignitionCelsius - ambientCelsius) / (fluxKilowatts * 1000);
  return std::numbers::pi / 4 * conductivity * density * specificHeat * rise * rise;
}

std::string ReportPage(const DataBank& bank, const std::vector<Finding>& findings,
                       const std::string& nameFile, const std::string& valueFile,
                       const ReportSettings& settings) {
  // Escaped here once, because it goes into the heading as well as the summary. The heading in
  // turn is used in both the title and the h1.
  std::string directory = HtmlText(settings.directory);
  std::string heading =
      settings.title ? HtmlText(*settings.title) : "PELTORI data bank: " + directory;
  const std::string& version = settings.version;
  std::string flux = Number(settings.flux) + " kW/m²";
  std::string ambient = Number(settings.ambient) + " °C";

  std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>" + heading + "</title>\n<style>" + std::string(Style) + "</style>\n";
  html += "</head>\n<body>\n<header>\n<h1>" + heading + "</h1>\n<dl id=\"summary\">";
  html += "<dt>Directory</dt><dd>" + directory + "</dd>";
  html += "<dt>Materials</dt><dd>" + std::to_string(bank.count) + "</dd>";
  html += "<dt>Heat flux</dt><dd>" + flux + "</dd>";
  html += "<dt>Ambient temperature</dt><dd>" + ambient + "</dd>";
  html += "<dt>Written by</dt><dd>" + HtmlText(version) + "</dd></dl>\n</header>\n<main>\n";

  // An empty bank ends the page here, with its tags closed. Everything after this can count on at
  // least one material, though not on one that can be drawn.
  if (bank.count == 0) {
    html += "<p id=\"empty\">The bank holds no materials: there is nothing to list or draw.</p>\n";
    return html + "</main>\n</body>\n</html>\n";
  }

  html += "<h2>Materials</h2>\n";
  html +=
      "<p>Values in the units shown, from the five digits the bank stores; an empty cell "
      "is 0, not given. A marked cell is one that <code>pelbank check</code> warns of "
      "(its words in the cell's title).</p>\n";
  html += Table(bank, findings, nameFile, valueFile);
  html += "<h2>Warnings of pelbank check</h2>\n";
  if (findings.empty()) {
    html += "<p id=\"warnings\">None.</p>\n";
  } else {
    html += "<ul id=\"warnings\">\n";
    for (const Finding& f : findings) {
      std::string line = FormatFinding(f);
      // Drops the line end that FormatFinding puts last; left in, HtmlText would receive it as
      // part of the item.
      line.pop_back();
      html += "<li>" + HtmlText(line) + "</li>\n";
    }
    html += "</ul>\n";
  }

  ChartData data = ChartMaterials(bank);
  html += "<h2>Ignitability</h2>\n";
  html +=
      "<p>Thermal inertia kρc against the ignition temperature: the further left and the "
      "lower a material, the sooner it ignites under a given heat flux.</p>\n";
  if (data.drawn.empty())
    html += "<p id=\"nothing-drawn\">No material has k, ρ, c and ZKOIG all given.</p>\n";
  else
    html += "<figure>\n" + Ignitability(data) + "</figure>\n";
  html += NotDrawn(data.notDrawn);

  html += "<h2>Times to ignition at " + flux + "</h2>\n";
  std::vector<Drawn> bars;
  // A copy, because the bars leave out more materials than the first chart does; the additions
  // below must not show under that one, whose list has its own reasons.
  std::vector<std::string> notDrawn = data.notDrawn;
  for (Drawn d : data.drawn) {
    // At or below the ambient there is no rise to compute a time from, so the material moves to
    // the list with its reason. It still appears as a point in the ignitability chart, which does
    // not depend on the ambient.
    if (d.ignition <= settings.ambient) {
      notDrawn.push_back(d.name + " (ZKOIG " + Number(d.ignition) +
                         " °C, at or below the ambient " + ambient + ")");
      continue;
    }
    // The inertia already is the product kρc, so it goes in as the first factor, back in W² units,
    // with 1 for the other two. `d` is a copy, so the time is set only in the bars.
    d.seconds = TimeToIgnition(d.inertia * 1e6, 1, 1, d.ignition, settings.ambient, settings.flux);
    bars.push_back(d);
  }
  html +=
      "<p>The thermally thick estimate t<sub>ig</sub> = (π/4)·kρc·((T<sub>ig</sub> − "
      "T<sub>ambient</sub>)/q″)², with q″ = " +
      flux + " taken as absorbed and T<sub>ambient</sub> = " + ambient +
      " (Drysdale, <cite>An Introduction to Fire Dynamics</cite>, 3rd ed., chapter 6: a "
      "semi-infinite solid heated by a constant flux). It leaves out the surface's losses "
      "by convection and re-radiation, the absorptivity EB (all the flux is taken as "
      "absorbed), the critical heat flux below which a material does not ignite at all, "
      "and thin materials, whose time depends on their thickness; shortest first.</p>\n";
  if (bars.empty())
    html += "<p id=\"no-bars\">No material can be drawn.</p>\n";
  else
    html += "<figure>\n" + IgnitionBars(bars) + "</figure>\n";
  html += NotDrawn(notDrawn);
  return html + "</main>\n</body>\n</html>\n";
}

}  // namespace peltori::pelbank
