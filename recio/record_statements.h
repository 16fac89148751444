// The statements that move records through a unit (recio/unit.h).
//
// WriteRecords lays out its items in records and hands each record to the
// unit; ReadRecords takes records' columns into its destinations. Both walk
// the layout as FormatScan does (recio/record_format.h), a field for each
// item or destination in turn. Each statement starts a new record and
// returns an IoStatus naming the unit and its statement count; a statement
// on a unit that is not open fails without touching any file. An item or a
// destination that does not suit its field is a fault of the program: it
// is reported on standard error and the run aborts.
//
// On output a skip gives blanks only where a character follows it in the
// record. On input a record is one line; columns past the end of the line
// read as blanks, and the rest of the line is dropped at the end of every
// statement. A field that cannot be read ends the statement with a failure
// giving the destination's number (from 1) and the column where the field
// ends; the destinations after it are left as they were.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "recio/io_status.h"
#include "recio/record_format.h"

namespace peltori {

class Unit;

// What the holder of a text knows of its control bytes
// (recio/message_text.h): nothing, that it holds none, or that it holds some.
enum class ControlBytes { Unknown, None, Some };

// One value handed to an output field.
struct Item {
  enum class Kind { Chars, Integer, Real };
  Kind kind;
  std::string_view chars;
  ControlBytes controlBytes = ControlBytes::Unknown;  // of `chars`
  std::int32_t integer = 0;
  double real = 0;

  Item(std::string_view text, ControlBytes known = ControlBytes::Unknown)
      : kind(Kind::Chars), chars(text), controlBytes(known) {}
  Item(const char* text) : kind(Kind::Chars), chars(text) {}
  Item(std::int32_t value) : kind(Kind::Integer), integer(value) {}
  Item(double value) : kind(Kind::Real), real(value) {}
};

// One place an input field stores into.
struct Destination {
  enum class Kind { Chars, Integer, Real };
  Kind kind;
  std::span<char> chars;
  std::int32_t* integer = nullptr;
  double* real = nullptr;

  Destination(std::span<char> text) : kind(Kind::Chars), chars(text) {}
  Destination(std::int32_t* value) : kind(Kind::Integer), integer(value) {}
  Destination(double* value) : kind(Kind::Real), real(value) {}
};

IoStatus WriteRecords(Unit& unit, const RecordFormat& format, std::span<const Item> items);
inline IoStatus WriteRecords(Unit& unit, const RecordFormat& format,
                             std::initializer_list<Item> items = {}) {
  return WriteRecords(unit, format, std::span<const Item>(items.begin(), items.size()));
}

IoStatus ReadRecords(Unit& unit, const RecordFormat& format,
                     std::span<const Destination> destinations);
inline IoStatus ReadRecords(Unit& unit, const RecordFormat& format,
                            std::initializer_list<Destination> destinations) {
  return ReadRecords(unit, format,
                     std::span<const Destination>(destinations.begin(), destinations.size()));
}

}  // namespace peltori
