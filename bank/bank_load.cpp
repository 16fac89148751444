#include "bank/bank_files.h"

#include <cmath>
#include <limits>
#include <vector>

#include "bank/bank_records.h"

namespace peltori {

using namespace bank_records;

namespace {

// Reads the rest of the name file after the point where loading stopped;
// `blankSeen` tells that a blank-name record has already been met. Returns
// whether a material record follows a blank-name record. For a report
// (`detail` given) it lists every material record left unread; the load
// itself stops reading as soon as it knows.
bool readRestOfNames(Unit& unit, bool blankSeen, LoadDetail* detail) {
  MaterialName name;
  MaterialComment comment;
  bool afterBlank = false;
  while (ReadRecords(unit, NameRecord, {name.span(), comment.span()}).ok()) {
    if (name.blank()) {
      blankSeen = true;
      continue;
    }
    afterBlank = afterBlank || blankSeen;
    if (detail != nullptr)
      detail->unreadNames.push_back({unit.recordCount(), name, !blankSeen});
    else if (afterBlank)
      break;
  }
  return afterBlank;
}

// A report (`detail` given) opens only a file that exists; the load itself
// creates a missing one.
OpenStatus openStatusFor(const LoadDetail* detail) {
  return detail != nullptr ? OpenStatus::Old : OpenStatus::Unknown;
}

IoStatus loadNames(Units& units, const BankFileNames& names, DataBank& bank, LoadNotices& notices,
                   LoadDetail* detail) {
  Unit& unit = units.bank;
  IoStatus opened =
      OpenUnit(units, unit, names.nameFile.view(), openStatusFor(detail), names.directory);
  if (detail != nullptr && opened.kind == IoFailure::FileNotFound) {
    detail->nameFileMissing = true;  // the load would create it empty: no material
    bank.count = 0;
    return IoStatus::success();
  }
  if (!opened.ok()) return opened;

  bank.count = 0;
  MaterialRecord read;
  bool stoppedAtBlank = false;
  while (bank.count < BankCapacity) {
    IoStatus s = ReadRecords(unit, NameRecord, {read.name.span(), read.comment.span()});
    if (s.endOfInput()) break;  // the end of the name file ends the bank
    if (!s.ok()) {
      CloseUnit(unit);
      return s;
    }
    if (read.name.blank()) {
      stoppedAtBlank = true;
      if (detail != nullptr) detail->blankNameRecord = unit.recordCount();
      break;
    }
    MaterialRecord& slot = bank.slot(++bank.count);
    slot.name = read.name;
    slot.comment = read.comment;
  }

  if (bank.count == BankCapacity && !stoppedAtBlank) {
    IoStatus s = ReadRecords(unit, NameRecord, {read.name.span(), read.comment.span()});
    if (s.ok() && !read.name.blank()) {
      notices.pastCapacity = true;
      if (detail != nullptr) detail->unreadNames.push_back({unit.recordCount(), read.name, true});
    } else if (s.ok()) {
      stoppedAtBlank = true;
      if (detail != nullptr) detail->blankNameRecord = unit.recordCount();
    }
  }
  // More than the bank holds, or a blank name: what follows is not loaded,
  // and a material after a blank name is told apart from one past the 50th.
  if ((notices.pastCapacity || stoppedAtBlank) && readRestOfNames(unit, stoppedAtBlank, detail))
    notices.afterBlankName = true;
  return CloseUnit(unit);
}

// A value record that failed, for a report. The read stores its fields one
// by one and stops at the failing one, so with every item set beforehand to
// a value no field can give (a NaN), the first item still holding it is the
// one that failed. The items not read are set to zero again.
ValueFailure describeValueFailure(const IoStatus& s, PropertyValues& values) {
  ValueFailure failure{s, 0, 1};
  bool inField = s.kind != IoFailure::EndOfInput && s.kind != IoFailure::ReadFailure;
  for (int item = 1; item <= ValuesPerMaterial; ++item) {
    if (!std::isnan(values[item])) continue;
    if (inField && failure.item == 0) failure.item = item;
    values[item] = 0;
  }
  if (inField) {
    // The position is the column just past the failing field.
    failure.column = s.position - ValueRecord.elements().front().width + 1;
    if (failure.column < 1) failure.column = 1;
  }
  return failure;
}

IoStatus loadValues(Units& units, const BankFileNames& names, DataBank& bank, LoadDetail* detail) {
  Unit& unit = units.bank;
  IoStatus opened =
      OpenUnit(units, unit, names.valueFile.view(), openStatusFor(detail), names.directory);
  if (detail != nullptr && opened.kind == IoFailure::FileNotFound) {
    // The load creates it empty and then finds no first record.
    detail->valueFileMissing = true;
    IoStatus missing;
    missing.kind = IoFailure::EndOfInput;
    missing.file = std::string(UnitFileName(names.valueFile.view()));
    missing.unit = unit.number();
    missing.record = 1;
    detail->valueFailures.push_back({missing, 0, 1});
    return missing;
  }
  if (!opened.ok()) return opened;
  std::vector<Destination> fields;
  fields.reserve(ValuesPerMaterial);
  IoStatus first = IoStatus::success();
  bool ended = false;
  for (int i = 1; i <= bank.count; ++i) {
    fields.clear();
    PropertyValues& values = bank.slot(i).values;
    if (detail != nullptr) values.items.fill(std::numeric_limits<double>::quiet_NaN());
    for (int item = 1; item <= ValuesPerMaterial; ++item) fields.emplace_back(&values[item]);
    IoStatus s = ReadRecords(unit, ValueRecord, fields);
    if (!s.ok()) {
      if (detail == nullptr) {
        CloseUnit(unit);
        return s;
      }
      detail->valueFailures.push_back(describeValueFailure(s, values));
      if (first.ok()) first = s;
      if (!s.endOfInput() && s.kind != IoFailure::ReadFailure) continue;
      for (int rest = i + 1; rest <= bank.count; ++rest) bank.slot(rest).values = PropertyValues{};
      ended = true;  // nothing more can be read
      break;
    }
  }
  if (detail != nullptr && !ended) {
    // Records after the last material's: the load leaves them unread.
    char scratch = ' ';
    while (ReadRecords(unit, AnyRecord, {std::span<char>(&scratch, 1)}).ok())
      ++detail->unreadValueRecords;
  }
  IoStatus closed = CloseUnit(unit);
  return first.ok() ? closed : first;
}

}  // namespace

IoStatus LoadDataBank(Units& units, const BankFileNames& names, DataBank& bank,
                      LoadNotices& notices) {
  IoStatus s = loadNames(units, names, bank, notices, nullptr);
  if (!s.ok() || bank.count == 0) return s;  // no material: the value file is not opened
  return loadValues(units, names, bank, nullptr);
}

IoStatus InspectDataBank(Units& units, const BankFileNames& names, DataBank& bank,
                         LoadNotices& notices, LoadDetail& detail) {
  IoStatus s = loadNames(units, names, bank, notices, &detail);
  if (!s.ok() || bank.count == 0) return s;
  return loadValues(units, names, bank, &detail);
}

}  // namespace peltori
