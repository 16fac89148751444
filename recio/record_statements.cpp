#include "recio/record_statements.h"

#include <cstdio>
#include <cstdlib>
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
  std::string& record = UnitInternals::recordBuffer(unit);
  record.clear();
  size_t column = 0;  // where the next character goes; skips move it ahead
  IoStatus result = IoStatus::success();

  auto padToColumn = [&] {
    if (column > record.size()) record.append(column - record.size(), ' ');
  };
  auto endRecord = [&] {
    IoStatus s = UnitInternals::emitRecord(unit, record);
    if (result.ok() && !s.ok()) result = s;
    record.clear();
    column = 0;
  };

  FormatScan scan(format, items.size());
  while (const FormatElement* e = scan.next()) {
    switch (e->kind) {
      case ElementKind::Literal:
        padToColumn();
        record.append(e->text);
        column = record.size();
        break;
      case ElementKind::Skip:
        column += static_cast<size_t>(e->width);  // blanks only if a character follows
        break;
      case ElementKind::RecordEnd: endRecord(); break;
      case ElementKind::CharField:
      case ElementKind::IntField:
      case ElementKind::ExpField: {
        const Item& item = items[scan.item()];
        padToColumn();
        if (e->kind == ElementKind::CharField && item.kind == Item::Kind::Chars)
          WriteCharField(record, e->width, item.chars);
        else if (e->kind == ElementKind::IntField && item.kind == Item::Kind::Integer)
          WriteIntegerField(record, e->width, item.integer);
        else if (e->kind == ElementKind::ExpField && item.kind == Item::Kind::Real)
          WriteExponentField(record, e->width,
                             item.real < 0 && e->negativeDigits > 0 ? e->negativeDigits : e->digits,
                             item.real);
        else
          ProgramFault("item does not suit its field", format);
        column = record.size();
        break;
      }
    }
  }
  endRecord();
  return result;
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
  auto finish = [&](IoStatus result) {
    if (lines.dropRest() != IoFailure::None && result.ok())
      result = unit.status(IoFailure::ReadFailure);
    return result;
  };

  IoStatus started = startRecord();
  if (!started.ok()) return started;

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
            lines.take(taken, column + width - taken.size()) != IoFailure::None)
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
