#include "pelbank/messages.h"

#include <cstdio>

namespace peltori::pelbank {

std::string FormatFinding(const Finding& finding) {
  std::string line = finding.file + ":" + std::to_string(finding.line) + ":" +
                     std::to_string(finding.column) + ": ";
  line += finding.severity == Severity::Error ? "error: " : "warning: ";
  line += finding.what;
  line += "\n";
  return line;
}

std::string FormatFindings(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings) text += FormatFinding(f);
  return text;
}

bool HasErrors(const std::vector<Finding>& findings) {
  for (const Finding& f : findings)
    if (f.severity == Severity::Error) return true;
  return false;
}

std::string_view WithoutPadding(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);  // all blanks: npos + 1 is 0
}

namespace {

// `text` between two `quote`s: a quote inside as `quoteInside`, a
// backslash as `backslash`, every control byte as \xNN.
std::string Enclosed(std::string_view text, char quote, std::string_view quoteInside,
                     std::string_view backslash) {
  std::string out(1, quote);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == quote) {
      out += quoteInside;
    } else if (c == '\\') {
      out += backslash;
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  out.push_back(quote);
  return out;
}

}  // namespace

std::string Quoted(std::string_view text) {
  return Enclosed(WithoutPadding(text), '"', "\\\"", "\\\\");
}

std::string Apostrophed(std::string_view text) { return Enclosed(text, '\'', "''", "\\"); }

}  // namespace peltori::pelbank
