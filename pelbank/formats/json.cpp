/*
 * Turns arbitrary bytes into a quoted JSON string in one pass. JsonString deals with ASCII itself
 * and asks WellFormedUtf8Length about each byte of 0x80 or more: a positive length copies that
 * whole sequence, 0 escapes the one byte.
 */
#include "pelbank/formats/json.h"

#include <cstdio>

namespace peltori::pelbank {

namespace {

bool Continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

void AppendEscaped(std::string& out, unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04X", byte);
  out += text;
}

}  // namespace

size_t WellFormedUtf8Length(std::string_view bytes) {
  auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Reads the first byte unchecked, so `bytes` must not be empty; JsonString calls it only with a
  // byte left.
  unsigned char lead = at(0);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // A second byte below A0 after E0 would be overlong, and one above 9F after ED a surrogate, so
    // ED A0 80 gives 0.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  if (at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (!Continuation(at(i))) return 0;
  return length;
}

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80) {
      size_t length = WellFormedUtf8Length(bytes.substr(i));
      if (length > 0) {
        out.append(bytes.substr(i, length));
        i += length;
      } else {
        AppendEscaped(out, byte);
        ++i;
      }
      continue;
    }
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F)
          AppendEscaped(out, byte);
        else
          out.push_back(static_cast<char>(byte));
    }
    ++i;
  }
  out.push_back('"');
  return out;
}

}  // namespace peltori::pelbank
