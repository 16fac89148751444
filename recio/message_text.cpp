#include "recio/message_text.h"

namespace peltori {

std::string ByteEscape(unsigned char byte) {
  constexpr char Digits[] = "0123456789ABCDEF";
  return {'\\', 'x', Digits[byte >> 4], Digits[byte & 0x0F]};
}

std::string EscapedText(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || (quote != '\0' && c == quote)) {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20 || byte == 0x7F) {
      out += ByteEscape(byte);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

size_t FirstControlByte(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (IsControlByte(static_cast<unsigned char>(text[i]))) return i;
  return std::string_view::npos;
}

}  // namespace peltori
