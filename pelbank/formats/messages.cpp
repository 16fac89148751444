/*
 * Builds the text of messages: findings as lines, failures as words, names in quotes.
 * MaterialWords goes through Quoted, which drops the padding before QuotedWhole escapes and wraps
 * the text. Nothing here prints or keeps state; the text goes back to the caller.
 */
#include "pelbank/formats/messages.h"

#include <cstring>

#include "recio/failure_report.h"
#include "recio/message_text.h"

namespace peltori::pelbank {

std::string FormatFinding(const Finding& finding) {
  const TextPosition& at = finding.at;
  std::string line = at.line == 0 ? finding.file + ": "
                                  : finding.file + ":" + std::to_string(at.line) + ":" +
                                        std::to_string(at.column) + ": ";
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

std::string ReasonOf(const IoStatus& status) {
  return status.error != 0 ? std::strerror(status.error) : std::string(FailureText(status.kind));
}

std::string FailureWithReason(const IoStatus& status) {
  std::string text(FailureText(status.kind));
  if (status.error != 0) text += std::string(": ") + std::strerror(status.error);
  return text;
}

// The result points into `text` and must not outlive it. Blanks at the front stay.
std::string_view WithoutPadding(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);  // all blanks: npos + 1 is 0
}

std::string Quoted(std::string_view text) { return QuotedWhole(WithoutPadding(text)); }

std::string QuotedWhole(std::string_view text) {
  // Appended piece by piece: GCC 12 reports a false -Wrestrict (its bug
  // 105329) for a short literal joined with operator+ before a string.
  std::string out(1, '"');
  out += EscapedText(text, '"');
  out += '"';
  return out;
}

std::string MaterialWords(const DataBank& bank, int number) {
  return "material " + std::to_string(number) + " " + Quoted(bank.slot(number).name.view());
}

// A backslash stays as it is: a Fortran string has no escapes.
std::string Apostrophed(std::string_view text) {
  // OAK'S comes out as 'OAK''S'.
  std::string out(1, '\'');
  for (char c : text) {
    // Where char is signed, a byte of 0x80 or more is negative; without the cast it would pass for
    // a control byte.
    auto byte = static_cast<unsigned char>(c);
    if (c == '\'')
      out += "''";
    else if (byte < 0x20 || byte == 0x7F)
      out += ByteEscape(byte);
    else
      out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

}  // namespace peltori::pelbank
