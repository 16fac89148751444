// pelbank report: the bank as one self-contained HTML5 page, to look at,
// print or mail. Inline CSS and SVG only: no script, no font, image or
// file from elsewhere, and no date, so that two reports of one bank are
// the same bytes.
//
//   header      the heading (the title given, or the bank's directory),
//               the directory, the number of materials, the flux and the
//               ambient temperature used, the version of the program that wrote it
//   table       one row per material in bank order: number, name, comment,
//               the 20 catalogued values in reading units (the stored five
//               digits converted in decimal, the shortest text; 0, which is
//               "not given", an empty cell); a cell that check warns of has
//               the class "warned" and check's words in its title; check's
//               warnings listed after the table, in its own words
//   ignitability an SVG chart: thermal inertia k*rho*c on a logarithmic x
//               axis over whole decades, in (kW/(m2 K))2 s, against the
//               ignition temperature ZKOIG in degrees C; one labelled point
//               per material with k, rho, c and ZKOIG above 0, the others
//               named under the chart
//   ignition    an SVG bar chart, shortest first (ties in bank order), of
//               the thermally thick estimate
//               t = (pi/4) k rho c ((T_ig - T_ambient) / q)^2, q the flux
//               taken as absorbed; a material whose ignition temperature
//               is at or below the ambient is named instead of drawn
//
// Text from the bank or the command line: <, >, &, " and ' as entities, a
// control byte (below 0x20 but TAB, and 0x7F) and a C1 control (U+0080 to
// U+009F, which no HTML page may hold) as ?, a byte of 0x80 or more that is
// not part of well-formed UTF-8 as the Latin-1 character of that byte.
// Nothing here reads a file or writes anywhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/data_bank.h"
#include "pelbank/formats/messages.h"

namespace peltori::pelbank {

struct ReportSettings {
  std::string directory;             // as the header shows it, EscapedText already
  std::optional<std::string> title;  // replaces the directory in the heading
  double flux = 25;                  // kW/m2, above 0
  double ambient = 20;               // degrees C, above -273.15
  std::string version;               // the writer and its version, as one line without its end
};

// The page of `bank`, with check's `findings` of it (file names as check
// writes them, with `valueFile` and `nameFile` the bank's two).
std::string ReportPage(const DataBank& bank, const std::vector<Finding>& findings,
                       const std::string& nameFile, const std::string& valueFile,
                       const ReportSettings& settings);

// Text as the page holds it (the rules above).
std::string HtmlText(std::string_view bytes);

// The thermally thick time to ignition in seconds: conductivity W/(m K),
// density kg/m3, specific heat J/(kg K), ignition temperature and ambient
// in degrees C, the absorbed flux in kW/m2.
double TimeToIgnition(double conductivity, double density, double specificHeat,
                      double ignitionCelsius, double ambientCelsius, double fluxKilowatts);

}  // namespace peltori::pelbank
