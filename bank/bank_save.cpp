#include "bank/bank_files.h"

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "bank/bank_records.h"
#include "commit/bank_heal.h"
#include "commit/replacement_set.h"
#include "place/bank_place.h"
#include "recio/fields.h"

namespace peltori {

using namespace bank_records;

namespace {

// The value as the value file can hold it. Near the largest double, five
// digits rounded up would be read back as beyond range and make the whole
// bank unreadable: such a value is written as the largest one that reads
// back (four digits for a negative value, which has one column less).
// Likewise a negative value just above the smallest double in magnitude
// would round to four digits below it (-.2225-307) and read back as too
// small: it is written as the nearest one that reads back.
double ReadableOnDisk(double value) {
  constexpr double LargestPositive = 1.7976e308;   // .17976+309
  constexpr double LargestNegative = 1.797e308;    // -.1797+309
  constexpr double SmallestNegative = 2.226e-308;  // -.2226-307
  if (value >= 1.79765e308) return LargestPositive;
  if (value <= -1.7975e308) return -LargestNegative;
  if (value < 0 && value > -2.2255e-308) return -SmallestNegative;
  return value;
}

// Writes one file of the bank into the next replacement of `set`, ready to
// be renamed.
IoStatus WriteReplacement(Unit& unit, ReplacementSet& set, const BankPlace::File& file,
                          const std::function<IoStatus(Unit&)>& records) {
  IoStatus created = set.add(file, unit.number());
  if (!created.ok()) return created;
  return set.back().write(unit, records);
}

}  // namespace

std::string ValueFieldText(double value) {
  const FormatElement& field = ValueRecord.elements().front();
  double onDisk = ReadableOnDisk(value);
  std::string text;
  WriteExponentField(text, field.width,
                     onDisk < 0 && field.negativeDigits > 0 ? field.negativeDigits : field.digits,
                     onDisk);
  return text;
}

IoStatus SaveDataBank(Unit& unit, const BankPlace& place, const DataBank& bank,
                      SaveWarnings* warnings) {
  if (unit.isOpen()) CloseUnit(unit);
  // Where no record could be found after a crash, a save that died could
  // never be put right: none is begun.
  if (!NameDirectoryListable(place)) {
    IoStatus refused;
    refused.kind = IoFailure::CannotCreate;
    refused.file = place.nameFile().report;
    refused.unit = unit.number();
    refused.error = EACCES;
    return refused;
  }

  // The name file first: it is also renamed first.
  ReplacementSet files(place);
  // The record's first step, before any other file of the save exists.
  IoStatus s = files.begin(bank.count > 0);
  if (!s.ok()) return s;
  s = WriteReplacement(unit, files, place.nameFile(), [&](Unit& out) {
    for (int i = 1; i <= bank.count; ++i) {
      const MaterialRecord& m = bank.slot(i);
      IoStatus w = WriteRecords(out, NameRecord, {m.name.view(), m.comment.view()});
      if (!w.ok()) return w;
    }
    return WriteRecords(out, TerminatorRecord, {" "});
  });
  if (!s.ok()) return s;

  if (bank.count > 0) {
    s = WriteReplacement(unit, files, place.valueFile(), [&](Unit& out) {
      std::vector<Item> fields;
      fields.reserve(ValuesPerMaterial);
      for (int i = 1; i <= bank.count; ++i) {
        fields.clear();
        const PropertyValues& values = bank.slot(i).values;
        for (int item = 1; item <= ValuesPerMaterial; ++item)
          fields.emplace_back(ReadableOnDisk(values[item]));
        IoStatus w = WriteRecords(out, ValueRecord, fields);
        if (!w.ok()) return w;
      }
      return IoStatus::success();
    });
  } else {
    // No record to write: the value file is opened and closed as it is, so
    // that a missing one exists afterwards.
    s = OpenBankUnit(unit, place, place.valueFile(), OpenStatus::Unknown, OpenAction::ReadWrite);
    if (s.ok()) s = CloseUnit(unit);
  }
  if (!s.ok()) return s;
  s = files.commitAll();
  if (warnings != nullptr) {
    if (s.ok() && !files.directoryFlushed()) warnings->directoryNotFlushed = true;
    if (s.ok()) warnings->notRemoved = files.notRemoved();
    if (!s.ok()) warnings->keptForNextStart = files.keptForNextStart();
  }
  return s;
}

IoStatus SaveDataBank(Unit& unit, const BankFileNames& names, const DataBank& bank,
                      SaveWarnings* warnings) {
  BankPlace place(names);
  return SaveDataBank(unit, place, bank, warnings);
}

}  // namespace peltori
