// FreeFormReader: numbers typed without regard to columns.
//
// What one call accepts, read from the lines of the console input unit (a
// line end reads as a blank; empty lines and lines of blanks are passed
// over while destinations are still to be filled):
//
//   items     := item { item }                one item per destination
//   item      := gap [ ',' gap ] ( null | repeat | value )
//   gap       := { ' ' | tab | line end }
//   null      := <nothing: the next character is ',' or '/'>
//   repeat    := count '*' ( null | value )   count digits, directly before '*'
//   value     := number <then a separator>
//   separator := ',' | '/' | ' ' | tab | line end
//   number    := [ sign ] mantissa [ exponent ]
//   mantissa  := digit+ [ '.' digit* ] | '.' digit+
//   exponent  := ( 'E' | 'e' | 'D' | 'd' ) [ sign ] digit+ | sign digit+
//   sign      := '+' | '-'
//
// - The call begins as if a comma had just been read, so a comma at the
//   start of the input is a null item for the first destination, and one
//   comma after a value is only a separator (3,5 is two values, 3,,5 has a
//   null item between them; a comma at a line end is no null item).
// - A null item leaves its destination as it was. A slash is never stepped
//   past: it makes its destination and every later one of the call null.
// - r*value gives the value to this destination and the r - 1 after it, each
//   converted for its own type; r* before a separator makes them null items.
//   A count of 0 means every destination left in the call.
// - The sign and digits of the mantissa (leading zeros included, the point
//   not) are at most 30 characters, and so are the sign and digits of the
//   exponent; a 31st fails the call at once. 1.5-3 is 1.5E-3. A blank ends a
//   number, so 1 5 is two values and - 5 is a sign without digits.
// - A real destination gets the nearest double. An integer destination takes
//   points, fractions and exponents too, and the value is cut toward zero.
//
// A value is stored once it is read, the character after it is found to be
// a separator, and it is converted: 12abc stores nothing and fails, and so
// does 2*5x for every destination of its repeat. Any failure stops the call
// with a positive status: destinations filled so far keep their new values,
// the failing one and the rest keep their old ones (5,abc stores the 5). A
// number that does not fit its destination (beyond the range of a double,
// not zero but below the smallest normal double, or outside the 32-bit
// integers once cut) is such a failure. The destinations are asked for one
// at a time, just before a value is stored into one; a null item asks for
// none.
//
// One call is one read statement of the unit. The rest of the current line
// is dropped at the end of every call, whatever its outcome, so the next call
// starts on a fresh line. Only the characters of the number being read are
// held, never the line, so a line of any length is read in bounded memory.
#include "recio/free_form_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "recio/fields.h"
#include "recio/line_reader.h"
#include "recio/unit_internals.h"

namespace peltori {

namespace {

// Sign and digit characters allowed in a mantissa, and again in an exponent.
constexpr int MaxNumberCharacters = 30;
// An exponent this large in magnitude puts any mantissa of 30 digits far
// outside the range of a double, so larger ones need not be told apart.
constexpr long ExponentLimit = 1000000;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsBlank(int c) { return c == ' ' || c == '\t'; }
bool IsSign(int c) { return c == '+' || c == '-'; }
bool IsSeparator(int c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// A number as typed: its mantissa digits with the point after the first
// `pointAt` of them, times ten to the power `exponent`.
struct Decimal {
  bool negative = false;
  char digits[MaxNumberCharacters] = {};
  int length = 0;
  long pointAt = 0;
  long exponent = 0;

  std::string_view digitText() const { return {digits, static_cast<size_t>(length)}; }
};

[[noreturn]] void ProgramFault(const char* what) {
  std::fprintf(stderr, "free-form read: %s\n", what);
  std::abort();
}

// The characters of one call, one at a time, with the line they come from.
class Scanner {
 public:
  explicit Scanner(Unit& unit) : unit_(unit), lines_(UnitInternals::lines(unit)) {}

  int current() const { return current_; }
  const IoStatus& stopStatus() const { return stop_; }
  long taken() const { return taken_; }

  // Moves to the next character. Past a line end (or before the first line
  // of the call) the next line is begun. False when the call must stop; the
  // status is then in stopStatus().
  bool advance() {
    if (!inLine_) {
      IoFailure started = lines_.startRecord();
      if (started == IoFailure::EndOfInput) {
        UnitInternals::noteEndOfInput(unit_);
        stop_ = unit_.status(IoFailure::EndOfInput);
        return false;
      }
      if (started != IoFailure::None) {
        stop_ = unit_.status(started);
        return false;
      }
      inLine_ = true;
      taken_ = 0;
    }
    int c = lines_.next();
    if (c == LineReader::ReadError) {
      inLine_ = false;
      return fail(IoFailure::ReadFailure);
    }
    if (c == LineReader::EndOfRecord) {
      inLine_ = false;  // the line is used up: the end reads as a blank
      current_ = ' ';
      return true;
    }
    ++taken_;
    current_ = c;
    return true;
  }

  // Passes over blanks, tabs and line ends, into later lines as needed.
  bool skipGap() {
    while (IsBlank(current_))
      if (!advance()) return false;
    return true;
  }

  bool fail(IoFailure kind) {
    stop_ = unit_.status(kind, taken_);
    return false;
  }

 private:
  Unit& unit_;
  LineReader& lines_;
  int current_ = ',';  // as if a separator had just been read
  bool inLine_ = false;
  long taken_ = 0;  // characters of the current line taken so far
  IoStatus stop_;
};

// Adds the run of digits at the current character to the mantissa;
// `characters` counts its sign and digits so far.
bool CollectDigits(Scanner& in, Decimal& number, int& characters) {
  while (IsDigit(in.current())) {
    if (++characters > MaxNumberCharacters) return in.fail(IoFailure::InvalidCharacter);
    number.digits[number.length++] = static_cast<char>(in.current());
    if (!in.advance()) return false;
  }
  return true;
}

// Reads a number from the current character on. When `leadingDigits` is
// true, the digits before any point are already in `number` (taken while
// looking for a repeat count) and the current character is the one after
// them. The number ends at the first character that does not fit it.
bool ReadNumber(Scanner& in, Decimal& number, bool leadingDigits) {
  int characters = number.length;
  if (!leadingDigits) {
    number = Decimal{};
    characters = 0;
    if (IsSign(in.current())) {
      number.negative = in.current() == '-';
      characters = 1;
      if (!in.advance()) return false;
    }
    if (!CollectDigits(in, number, characters)) return false;
  }
  number.pointAt = number.length;
  if (in.current() == '.') {
    if (!in.advance()) return false;
    if (!CollectDigits(in, number, characters)) return false;
  }
  if (number.length == 0) return in.fail(IoFailure::InvalidCharacter);  // no digit at all

  int c = in.current();
  bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
  if (!letter && !IsSign(c)) return true;
  if (letter && !in.advance()) return false;
  int exponentCharacters = 0;
  bool exponentNegative = false;
  if (IsSign(in.current())) {
    exponentNegative = in.current() == '-';
    exponentCharacters = 1;
    if (!in.advance()) return false;
  }
  if (!IsDigit(in.current())) return in.fail(IoFailure::InvalidCharacter);
  long exponent = 0;
  while (IsDigit(in.current())) {
    if (++exponentCharacters > MaxNumberCharacters) return in.fail(IoFailure::InvalidCharacter);
    exponent = std::min(exponent * 10 + (in.current() - '0'), ExponentLimit);
    if (!in.advance()) return false;
  }
  number.exponent = exponentNegative ? -exponent : exponent;
  return true;
}

// Converts `number` for `destination` and stores it there; a number that
// does not fit leaves the destination as it was and fails the call.
bool StoreNumber(Scanner& in, const Decimal& number, const Destination& destination) {
  IoFailure failure = IoFailure::None;
  switch (destination.kind) {
    case Destination::Kind::Integer: {
      std::int32_t value = 0;
      failure = DecimalToInteger(number.negative, number.digitText(), number.pointAt,
                                 number.exponent, value);
      if (failure == IoFailure::None) *destination.integer = value;
      break;
    }
    case Destination::Kind::Real: {
      double value = 0;
      failure = DecimalToDouble(number.negative, number.digitText(), number.pointAt,
                                number.exponent, value);
      if (failure == IoFailure::None) *destination.real = value;
      break;
    }
    case Destination::Kind::Chars: ProgramFault("a character destination takes no number");
  }
  if (failure != IoFailure::None) return in.fail(failure);
  return true;
}

// The run of digits at the current character, before a possible '*'. All of
// them make the repeat count (0 stays 0; a count beyond any list of
// destinations is held at that limit), while only the first
// MaxNumberCharacters are kept, as a number may have no more. `total`
// counts them all.
bool CollectLeadingDigits(Scanner& in, Decimal& number, long& total, size_t& repeat) {
  constexpr size_t Limit = SIZE_MAX / 10 - 10;
  while (IsDigit(in.current())) {
    if (total < MaxNumberCharacters)
      number.digits[number.length++] = static_cast<char>(in.current());
    ++total;
    repeat = std::min(repeat * 10 + static_cast<size_t>(in.current() - '0'), Limit);
    if (!in.advance()) return false;
  }
  return true;
}

// Deals with every destination in turn; false when the call stopped early.
bool ReadItems(Scanner& in, size_t count, const DestinationFor& destinationFor) {
  size_t pending = 0;           // destinations still to receive the repeat
  bool repeatHasValue = false;  // false: the repeat is of null items
  Decimal repeated;

  for (size_t index = 0; index < count; ++index) {
    if (pending > 0) {
      --pending;
      if (repeatHasValue && !StoreNumber(in, repeated, destinationFor(index))) return false;
      continue;
    }

    if (!in.skipGap()) return false;
    if (in.current() == ',') {
      if (!in.advance() || !in.skipGap()) return false;
    }
    if (in.current() == ',' || in.current() == '/') continue;  // a null item; not stepped past

    Decimal number;
    if (IsDigit(in.current())) {
      // Digits directly followed by '*' are a repeat count; otherwise they
      // are the start of the number itself.
      long total = 0;
      size_t r = 0;
      if (!CollectLeadingDigits(in, number, total, r)) return false;
      if (in.current() == '*') {
        size_t left = count - index - 1;
        pending = r == 0 ? left : std::min(r - 1, left);
        if (!in.advance()) return false;
        if (IsSeparator(in.current())) {
          repeatHasValue = false;  // this destination and the pending ones are null
          continue;
        }
        if (!ReadNumber(in, number, false)) return false;
        repeated = number;
        repeatHasValue = true;
      } else if (total > MaxNumberCharacters || !ReadNumber(in, number, true)) {
        // More digits than a number may have fail it, once it is clear that
        // they are no repeat count.
        return total > MaxNumberCharacters ? in.fail(IoFailure::InvalidCharacter) : false;
      }
    } else if (!ReadNumber(in, number, false)) {
      return false;
    }
    // A typo right after the digits (85O for 850) makes them no value: it
    // is found before anything is stored, so the destination keeps its old
    // value rather than the digits before the typo.
    if (!IsSeparator(in.current())) return in.fail(IoFailure::InvalidCharacter);
    if (!StoreNumber(in, number, destinationFor(index))) return false;
  }
  return true;
}

}  // namespace

IoStatus FreeFormRead(Unit& unit, size_t count, const DestinationFor& destinationFor) {
  IoStatus begun = UnitInternals::beginReadStatement(unit);
  if (!begun.ok()) return begun;

  Scanner in(unit);
  IoStatus result = ReadItems(in, count, destinationFor) ? IoStatus::success() : in.stopStatus();
  if (UnitInternals::lines(unit).dropRest() != IoFailure::None && result.ok())
    result = unit.status(IoFailure::ReadFailure, in.taken());
  return result;
}

IoStatus FreeFormRead(Unit& unit, std::initializer_list<Destination> destinations) {
  return FreeFormRead(unit, destinations.size(),
                      [&destinations](size_t index) { return destinations.begin()[index]; });
}

}  // namespace peltori
