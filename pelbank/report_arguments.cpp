#include "pelbank/report_arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>

#include "recio/free_form_reader.h"
#include "recio/unit.h"

namespace peltori::pelbank {

namespace {

ParsedArguments Failed(std::string what) { return {Invocation{}, std::move(what)}; }

// The longest word that can be a number: 30 characters of mantissa, a
// point, an exponent letter and 30 of exponent.
constexpr size_t LongestNumber = 62;

}  // namespace

std::optional<double> WholeFreeFormNumber(std::string_view word) {
  // A separator, a repeat's star or a byte that ends a line would make the
  // word more than one value (or a null one).
  if (word.empty() || word.size() > LongestNumber ||
      word.find_first_of(" \t,/*\r\n") != std::string_view::npos)
    return std::nullopt;
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  std::string line(word);
  line += '\n';
  bool written = ::write(ends[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(ends[1]);
  double value = 0;
  bool read = false;
  if (written) {
    Unit unit{Unit::ConsoleInNumber};
    unit.bindConsole(ends[0], -1, nullptr);
    read = FreeFormRead(unit, {Destination(&value)}).ok();
  }
  ::close(ends[0]);
  if (!read || !std::isfinite(value)) return std::nullopt;
  return value;
}

ParsedArguments ParseReportArguments(int argc, char** argv) {
  Invocation invocation;
  invocation.command = Command::Report;
  ReportRequest& report = invocation.report;
  bool help = false, optionsEnd = false, fluxGiven = false, ambientGiven = false;
  std::vector<std::string> operands;
  for (int i = 2; i < argc; ++i) {
    std::string word = argv[i];
    if (optionsEnd || word == "-" || word.empty() || word[0] != '-') {
      operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnd = true;
      continue;
    }
    if (word == "--help" || word == "-h") {
      help = true;
      continue;
    }
    std::string name = word.substr(0, word.find('='));
    if (name != "--flux" && name != "--ambient" && name != "--title")
      return Failed("unknown option " + word + " for report");
    std::string value;
    if (name.size() < word.size()) {
      value = word.substr(name.size() + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return Failed(name + (name == "--title" ? " needs a text" : " needs a number"));
    }
    if (name == "--title") {
      if (report.title) return Failed("--title is given twice");
      report.title = value;
      continue;
    }
    bool flux = name == "--flux";
    if (flux ? fluxGiven : ambientGiven) return Failed(name + " is given twice");
    (flux ? fluxGiven : ambientGiven) = true;
    std::optional<double> number = WholeFreeFormNumber(value);
    if (flux && !(number && *number > 0))
      return Failed("--flux must be a number of kW/m2 above 0, not \"" + value + "\"");
    if (!flux && !(number && *number > -273.15))
      return Failed("--ambient must be a number of degrees Celsius above -273.15, not \"" + value +
                    "\"");
    (flux ? report.flux : report.ambient) = *number;
  }
  if (help) return {Invocation{}, ""};
  if (operands.size() > 1) return Failed("report takes at most one directory");
  if (!operands.empty()) report.directory = operands[0];
  return {std::move(invocation), ""};
}

}  // namespace peltori::pelbank
