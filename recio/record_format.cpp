#include "recio/record_format.h"

#include <cstdio>
#include <cstdlib>

namespace peltori {

namespace {

class LayoutParser {
 public:
  explicit LayoutParser(std::string_view text) : text_(text) {}

  std::vector<FormatElement> parseAll() {
    std::vector<FormatElement> out = parseList();
    if (pos_ != text_.size()) fail("unexpected character");
    return out;
  }

 private:
  [[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "record layout \"%.*s\": %s at column %zu\n",
                 static_cast<int>(text_.size()), text_.data(), what, pos_ + 1);
    std::abort();
  }

  void skipBlanksAndCommas() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ',')) ++pos_;
  }

  bool atDigit() const { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; }

  int number() {
    if (!atDigit()) fail("number expected");
    // Counts and widths are small; a longer number is a slip of the pen.
    constexpr int Largest = 99999;
    int n = 0;
    while (atDigit()) {
      n = n * 10 + (text_[pos_++] - '0');
      if (n > Largest) fail("number too large");
    }
    return n;
  }

  std::vector<FormatElement> parseList() {
    std::vector<FormatElement> out;
    for (;;) {
      skipBlanksAndCommas();
      if (pos_ == text_.size() || text_[pos_] == ')') return out;
      parseElement(out);
    }
  }

  void parseElement(std::vector<FormatElement>& out) {
    char c = text_[pos_];
    if (c == '\'') {
      out.push_back({ElementKind::Literal, 0, 0, 0, literal()});
      return;
    }
    if (c == '/') {
      ++pos_;
      out.push_back({ElementKind::RecordEnd});
      return;
    }
    int repeat = atDigit() ? number() : 1;
    if (pos_ == text_.size()) fail("element expected");
    c = text_[pos_++];
    switch (c) {
      case 'X': out.push_back({ElementKind::Skip, repeat}); return;
      case '(': {
        std::vector<FormatElement> group = parseList();
        if (pos_ == text_.size() || text_[pos_] != ')') fail("')' expected");
        ++pos_;
        for (int i = 0; i < repeat; ++i) out.insert(out.end(), group.begin(), group.end());
        return;
      }
      case 'A':
      case 'I':
      case 'E': {
        FormatElement field{c == 'A'   ? ElementKind::CharField
                            : c == 'I' ? ElementKind::IntField
                                       : ElementKind::ExpField};
        field.width = number();
        if (c == 'E') {
          if (pos_ == text_.size() || text_[pos_] != '.') fail("'.' expected");
          ++pos_;
          field.digits = number();
          if (pos_ < text_.size() && text_[pos_] == ':') {
            ++pos_;
            field.negativeDigits = number();
          }
        }
        for (int i = 0; i < repeat; ++i) out.push_back(field);
        return;
      }
      default: fail("unknown element");
    }
  }

  std::string literal() {
    std::string out;
    ++pos_;  // opening quote
    for (;;) {
      if (pos_ == text_.size()) fail("unterminated literal");
      char c = text_[pos_++];
      if (c == '\'') {
        if (pos_ < text_.size() && text_[pos_] == '\'') {
          out.push_back('\'');
          ++pos_;
          continue;
        }
        return out;
      }
      out.push_back(c);
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

RecordFormat::RecordFormat(std::string_view layout)
    : layout_(layout), elements_(LayoutParser(layout).parseAll()) {
  for (const FormatElement& e : elements_) {
    if (e.isField()) ++fieldCount_;
    if (e.kind == ElementKind::RecordEnd) ++recordsPerWalk_;
    mostCharacters_ +=
        e.kind == ElementKind::Literal ? e.text.size() : static_cast<size_t>(e.width);
  }
  hasFields_ = fieldCount_ > 0;
}

const FormatElement FormatScan::FormatAgain{ElementKind::RecordEnd};

}  // namespace peltori
