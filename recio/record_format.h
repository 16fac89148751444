// RecordFormat: the layout of the records one statement writes or reads,
// parsed once from a text that reads like the layout itself:
//
//   layout  := [ element { [','] element } ]
//   element := literal | [ repeat ] field | count 'X' | '/' | repeat '(' layout ')'
//   field   := 'A' width | 'I' width | 'E' width '.' digits [ ':' digits ]
//   literal := "'" { any character, '' for a quote } "'"
//
// so that "' Current data for ', A23, ' is'" or "40E10.5" describe their
// records directly. Groups and repeat counts are unrolled at parse time:
// the parsed format is a flat list of elements, scanned from the left.
// "E10.5:4" is E10.5 for a value that is not negative and E10.4 for a
// negative one, which then fits the ten columns with its sign.
// A malformed layout is a fault of the program, reported at once.
//
// FormatScan is the walk over a format that every statement makes, output
// and input alike: elements from the left, a field for each item in turn;
// once the items are exhausted the walk goes on through literals, skips and
// record ends up to the next field or the end of the format; items left at
// the end of a format that has fields start a new record and the format
// again from its first element.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace peltori {

enum class ElementKind {
  Literal,    // its text, as it stands (output only)
  CharField,  // A w
  IntField,   // I w
  ExpField,   // E w.d
  Skip,       // n X: moves n columns right (output only)
  RecordEnd,  // '/': ends the current record, starts the next
};

struct FormatElement {
  ElementKind kind;
  int width = 0;           // A, I, E: columns; X: columns skipped
  int digits = 0;          // E: digits after the point
  int negativeDigits = 0;  // E: digits for a negative value (0: as `digits`)
  std::string text;        // Literal

  bool isField() const {
    return kind == ElementKind::CharField || kind == ElementKind::IntField ||
           kind == ElementKind::ExpField;
  }
};

class RecordFormat {
 public:
  explicit RecordFormat(std::string_view layout);

  const std::vector<FormatElement>& elements() const { return elements_; }
  std::string_view layout() const { return layout_; }
  bool hasFields() const { return hasFields_; }
  size_t fieldCount() const { return fieldCount_; }
  // The most characters one walk through the format lays out (its literals,
  // skips and field widths), and the records it ends: one for each '/' and
  // one at the end of the format.
  size_t mostCharacters() const { return mostCharacters_; }
  size_t recordsPerWalk() const { return recordsPerWalk_; }

 private:
  std::string layout_;
  std::vector<FormatElement> elements_;
  bool hasFields_ = false;
  size_t fieldCount_ = 0;
  size_t mostCharacters_ = 0;
  size_t recordsPerWalk_ = 1;
};

// One statement's walk over `format` for `itemCount` items. next() gives the
// elements to carry out in order, nullptr at the end of the walk. A field
// takes the item numbered item() (0, 1, ...). The start of the format again
// for the items left is given as a record end, which it is.
class FormatScan {
 public:
  FormatScan(const RecordFormat& format, size_t itemCount)
      : first_(format.elements().data()),
        end_(first_ + format.elements().size()),
        at_(first_),
        hasFields_(format.hasFields()),
        itemCount_(itemCount) {}

  const FormatElement* next() {
    if (at_ == end_) {
      if (nextItem_ == itemCount_ || !hasFields_) return nullptr;
      at_ = first_;
      return &FormatAgain;
    }
    const FormatElement* e = at_;
    if (e->isField()) {
      if (nextItem_ == itemCount_) return nullptr;  // items exhausted: stop at the next field
      item_ = nextItem_++;
    }
    ++at_;
    return e;
  }

  // The item of the field that next() gave last.
  size_t item() const { return item_; }

 private:
  static const FormatElement FormatAgain;

  const FormatElement* first_;
  const FormatElement* end_;
  const FormatElement* at_;
  bool hasFields_;
  size_t itemCount_;
  size_t nextItem_ = 0;
  size_t item_ = 0;
};

}  // namespace peltori
