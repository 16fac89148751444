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
#pragma once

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

 private:
  std::string layout_;
  std::vector<FormatElement> elements_;
};

}  // namespace peltori
