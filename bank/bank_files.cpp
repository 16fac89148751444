#include "bank/bank_files.h"

#include <vector>

#include "bank/atomic_replace.h"
#include "recio/record_format.h"

namespace peltori {

namespace {

constexpr int NameRecordLength = 98;
constexpr int ValueRecordLength = 400;

const RecordFormat NameRecord("A23, A75");
const RecordFormat TerminatorRecord("A23");
// A negative value cannot have come from the dialogue, which refuses it, but
// one read from an old value file is kept; written with one digit fewer it
// fits the ten columns and reads back.
const RecordFormat ValueRecord("40E10.5:4");

// The value as the value file can hold it. Near the largest double, five
// digits rounded up would be read back as beyond range and make the whole
// bank unreadable: such a value is written as the largest one that reads
// back (four digits for a negative value, which has one column less).
double readableOnDisk(double value) {
  constexpr double LargestPositive = 1.7976e308;  // .17976+309
  constexpr double LargestNegative = 1.797e308;   // -.1797+309
  if (value >= 1.79765e308) return LargestPositive;
  if (value <= -1.7975e308) return -LargestNegative;
  return value;
}

// Reads the name records after the point where loading stopped, and tells
// whether any of them holds a material.
bool materialsFollow(Unit& unit) {
  MaterialName name;
  MaterialComment comment;
  for (;;) {
    IoStatus s = ReadRecords(unit, NameRecord, {name.span(), comment.span()});
    if (!s.ok()) return false;
    if (!name.blank()) return true;
  }
}

IoStatus loadNames(Units& units, const BankFileNames& names, DataBank& bank,
                   LoadNotices& notices) {
  Unit& unit = units.bank;
  IoStatus opened = OpenUnit(units, unit, names.nameFile.view(), OpenStatus::Unknown,
                             NameRecordLength);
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
      break;
    }
    MaterialRecord& slot = bank.slot(++bank.count);
    slot.name = read.name;
    slot.comment = read.comment;
  }

  if (bank.count == BankCapacity && !stoppedAtBlank) {
    IoStatus s = ReadRecords(unit, NameRecord, {read.name.span(), read.comment.span()});
    if (s.ok() && !read.name.blank())
      notices.pastCapacity = true;
    else if (s.ok())
      stoppedAtBlank = true;
  }
  if (stoppedAtBlank && materialsFollow(unit)) notices.afterBlankName = true;
  return CloseUnit(unit);
}

IoStatus loadValues(Units& units, const BankFileNames& names, DataBank& bank) {
  Unit& unit = units.bank;
  IoStatus opened = OpenUnit(units, unit, names.valueFile.view(), OpenStatus::Unknown,
                             ValueRecordLength);
  if (!opened.ok()) return opened;
  std::vector<Destination> fields;
  fields.reserve(ValuesPerMaterial);
  for (int i = 1; i <= bank.count; ++i) {
    fields.clear();
    PropertyValues& values = bank.slot(i).values;
    for (int item = 1; item <= ValuesPerMaterial; ++item) fields.emplace_back(&values[item]);
    IoStatus s = ReadRecords(unit, ValueRecord, fields);
    if (!s.ok()) {
      CloseUnit(unit);
      return s;
    }
  }
  return CloseUnit(unit);
}

// Writes one file of the bank into its replacement, ready to be renamed.
template <typename WriteAll>
IoStatus writeReplacement(Units& units, ReplacementFile& file, const FixedText<20>& name,
                          WriteAll writeAll) {
  std::string_view fileName = UnitFileName(name.view());
  IoStatus created = file.create(fileName, units.bank.number());
  if (!created.ok()) return created;
  units.bank.bindFile(fileName, file.fd(), false);
  file.releaseDescriptor();  // the unit closes it
  IoStatus written = writeAll(units.bank);
  IoStatus closed = CloseUnit(units.bank, CloseMode::SyncToDisk);
  return written.ok() ? closed : written;
}

}  // namespace

IoStatus LoadDataBank(Units& units, const BankFileNames& names, DataBank& bank,
                      LoadNotices& notices) {
  IoStatus s = loadNames(units, names, bank, notices);
  if (!s.ok() || bank.count == 0) return s;  // no material: the value file is not opened
  return loadValues(units, names, bank);
}

IoStatus SaveDataBank(Units& units, const BankFileNames& names, const DataBank& bank) {
  if (units.bank.isOpen()) CloseUnit(units.bank);

  ReplacementFile nameFile;
  IoStatus s = writeReplacement(units, nameFile, names.nameFile, [&](Unit& unit) {
    for (int i = 1; i <= bank.count; ++i) {
      const MaterialRecord& m = bank.slot(i);
      IoStatus w = WriteRecords(unit, NameRecord, {m.name.view(), m.comment.view()});
      if (!w.ok()) return w;
    }
    return WriteRecords(unit, TerminatorRecord, {" "});
  });
  if (!s.ok()) return s;

  ReplacementFile valueFile;
  if (bank.count > 0) {
    s = writeReplacement(units, valueFile, names.valueFile, [&](Unit& unit) {
      std::vector<Item> fields;
      fields.reserve(ValuesPerMaterial);
      for (int i = 1; i <= bank.count; ++i) {
        fields.clear();
        const PropertyValues& values = bank.slot(i).values;
        for (int item = 1; item <= ValuesPerMaterial; ++item)
          fields.emplace_back(readableOnDisk(values[item]));
        IoStatus w = WriteRecords(unit, ValueRecord, fields);
        if (!w.ok()) return w;
      }
      return IoStatus::success();
    });
  } else {
    // No record to write: the value file is opened and closed as it is, so
    // that a missing one exists afterwards.
    s = OpenUnit(units, units.bank, names.valueFile.view(), OpenStatus::Unknown,
                 ValueRecordLength);
    if (s.ok()) s = CloseUnit(units.bank);
  }
  if (!s.ok()) return s;

  BeginRenames();
  s = nameFile.commit();
  if (s.ok() && bank.count > 0) s = valueFile.commit();
  EndRenames();
  if (!s.ok()) return s;

  if (!SyncDirectoryOf(nameFile.targetPath()) ||
      (bank.count > 0 && !SyncDirectoryOf(valueFile.targetPath()))) {
    IoStatus unsynced;
    unsynced.kind = IoFailure::CannotReplace;
    unsynced.file = std::string(UnitFileName(names.valueFile.view()));
    unsynced.unit = units.bank.number();
    return unsynced;
  }
  return IoStatus::success();
}

}  // namespace peltori
