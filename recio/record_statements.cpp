#include "recio/record_statements.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "recio/fields.h"
#include "recio/line_reader.h"
#include "recio/unit.h"
#include "recio/unit_internals.h"

namespace peltori {

namespace {

[[noreturn]] void ProgramFault(const char* what, const RecordFormat& format) {
  std::fprintf(stderr, "record layout \"%.*s\": %s\n", static_cast<int>(format.layout().size()),
               format.layout().data(), what);
  std::abort();
}

}  // namespace

IoStatus WriteRecords(Unit& unit, const RecordFormat& format, std::span<const Item> items) {
  // A closed unit has no file: its old descriptor may name another file since.
  if (!unit.isOpen()) return unit.status(IoFailure::WriteFailure);
  UnitInternals::beginWriteStatement(unit);
  OutputBuffer& output = UnitInternals::output(unit);
  // Room for every record of the statement: each walk through the format
  // lays out at most its characters and ends its records.
  size_t walks = 1;
  if (format.fieldCount() > 0 && items.size() > format.fieldCount())
    walks = (items.size() + format.fieldCount() - 1) / format.fieldCount();
  size_t room =
      walks * (format.mostCharacters() + format.recordsPerWalk() * UnitInternals::RecordEndRoom);
  char* start = output.room(room);  // the record's first character
  char* end = start;                // the end of the characters laid out
  char* column = start;             // where the next character goes; skips move it ahead
  std::optional<IoStatus> failure;  // the first record the unit could not take

  auto padToColumn = [&] {
    if (column > end) end = PutBlanks(end, static_cast<size_t>(column - end));
  };
  auto endRecord = [&] {
    if (!UnitInternals::endRecord(unit, start, end) && !failure)
      failure = unit.status(IoFailure::WriteFailure);
    room -= std::min(room, static_cast<size_t>(end - start) + UnitInternals::RecordEndRoom);
    start = end = column = output.room(room);
  };

  FormatScan scan(format, items.size());
  while (const FormatElement* e = scan.next()) {
    switch (e->kind) {
      case ElementKind::Literal:
        padToColumn();
        end = column = PutChars(end, e->text.data(), e->text.size());
        break;
      case ElementKind::Skip:
        column += e->width;  // blanks only if a character follows
        break;
      case ElementKind::RecordEnd: endRecord(); break;
      case ElementKind::CharField: {
        const Item& item = items[scan.item()];
        if (item.kind != Item::Kind::Chars) ProgramFault("item does not suit its field", format);
        padToColumn();
        end = column = PutCharField(end, e->width, item.chars);
        break;
      }
      case ElementKind::IntField: {
        const Item& item = items[scan.item()];
        if (item.kind != Item::Kind::Integer) ProgramFault("item does not suit its field", format);
        padToColumn();
        end = column = PutIntegerField(end, e->width, item.integer);
        break;
      }
      case ElementKind::ExpField: {
        const Item& item = items[scan.item()];
        if (item.kind != Item::Kind::Real) ProgramFault("item does not suit its field", format);
        padToColumn();
        int digits = item.real < 0 && e->negativeDigits > 0 ? e->negativeDigits : e->digits;
        end = column = PutExponentField(end, e->width, digits, item.real);
        break;
      }
    }
  }
  endRecord();
  return failure ? std::move(*failure) : IoStatus::success();
}

IoStatus ReadRecords(Unit& unit, const RecordFormat& format,
                     std::span<const Destination> destinations) {
  IoStatus begun = UnitInternals::beginReadStatement(unit);
  if (!begun.ok()) return begun;
  LineReader& lines = UnitInternals::lines(unit);

  // The columns of the current record taken so far.
  std::string& taken = UnitInternals::recordBuffer(unit);
  size_t column = 0;
  auto startRecord = [&]() -> IoStatus {
    IoFailure started = lines.startRecord();
    taken.clear();
    column = 0;
    if (started == IoFailure::EndOfInput) UnitInternals::noteEndOfInput(unit);
    if (started != IoFailure::None) return unit.status(started);
    return IoStatus::success();
  };
  // A statement of one record takes the columns its layout spans at once.
  // A read that fails on the way is told where the fields would have met
  // it: at the first field past the columns taken, or else at the end of
  // the statement, where the rest of the line is dropped.
  bool oneRecord = format.recordsPerWalk() == 1 && destinations.size() <= format.fieldCount();
  IoFailure takeFailed = IoFailure::None;
  auto finish = [&](IoStatus result) {
    if ((takeFailed != IoFailure::None || lines.dropRest() != IoFailure::None) && result.ok())
      result = unit.status(IoFailure::ReadFailure);
    return result;
  };

  IoStatus started = startRecord();
  if (!started.ok()) return started;
  if (oneRecord) takeFailed = lines.take(taken, format.mostCharacters());

  FormatScan scan(format, destinations.size());
  while (const FormatElement* e = scan.next()) {
    switch (e->kind) {
      case ElementKind::Literal: break;
      case ElementKind::Skip: column += static_cast<size_t>(e->width); break;
      case ElementKind::RecordEnd: {
        IoStatus s = startRecord();
        if (!s.ok()) return s;
        break;
      }
      case ElementKind::CharField:
      case ElementKind::IntField:
      case ElementKind::ExpField: {
        const Destination& d = destinations[scan.item()];
        size_t width = static_cast<size_t>(e->width);
        if (taken.size() < column + width &&
            (takeFailed != IoFailure::None ||
             lines.take(taken, column + width - taken.size()) != IoFailure::None))
          return unit.status(IoFailure::ReadFailure);
        // Columns past the end of the line read as blanks.
        if (taken.size() < column + width) taken.resize(column + width, ' ');
        std::string_view columns = std::string_view(taken).substr(column, width);
        FieldRead read{IoFailure::None, e->width};
        if (e->kind == ElementKind::CharField && d.kind == Destination::Kind::Chars)
          ReadCharField(columns, d.chars);
        else if (e->kind == ElementKind::IntField && d.kind == Destination::Kind::Integer)
          read = ReadIntegerField(columns, *d.integer);
        else if (e->kind == ElementKind::ExpField && d.kind == Destination::Kind::Real)
          read = ReadExponentField(columns, e->digits, *d.real);
        else
          ProgramFault("destination does not suit its field", format);
        if (read.failure != IoFailure::None) {
          IoStatus failed = unit.status(read.failure, static_cast<long>(column + width));
          failed.field = static_cast<int>(scan.item()) + 1;  // counted from 1
          return finish(failed);
        }
        column += static_cast<size_t>(read.taken);
        break;
      }
    }
  }
  return finish(IoStatus::success());
}

}  // namespace peltori
