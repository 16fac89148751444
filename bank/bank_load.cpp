#include <algorithm>
#include <array>
#include <vector>

#include "bank/bank_files.h"
#include "bank/bank_records.h"
#include "place/bank_place.h"

namespace peltori {

using namespace bank_records;

namespace {

// Opens the bank unit on `file`; a missing file is created empty, or, when
// the observer asks for it, told and left missing (`missing`, the unit
// closed).
IoStatus OpenBankFile(Unit& unit, const BankPlace& place, BankFile file, LoadObserver& observer,
                      bool& missing) {
  const BankPlace::File& which = file == BankFile::Names ? place.nameFile() : place.valueFile();
  OpenStatus status = observer.leavesMissingFiles() ? OpenStatus::Old : OpenStatus::Unknown;
  // Read only: a bank this user may not write can still be listed and viewed.
  IoStatus opened = OpenBankUnit(unit, place, which, status, OpenAction::Read);
  missing = opened.kind == IoFailure::FileNotFound;  // only where it was to be left missing
  if (!missing) return opened;
  observer.fileMissing(file);
  return IoStatus::success();
}

// One record of the name file into the name and comment of `into`.
IoStatus ReadNameRecord(Unit& unit, MaterialRecord& into) {
  std::array<char, NameWidth> name;
  std::array<char, CommentWidth> comment;
  IoStatus s = ReadRecords(unit, NameRecord, {std::span<char>(name), std::span<char>(comment)});
  if (!s.ok()) return s;
  into.name.assign(std::string_view(name.data(), name.size()));
  into.comment.assign(std::string_view(comment.data(), comment.size()));
  return s;
}

// The name records after the loaded ones, read to the end of the file for
// the notices alone: a failure here only ends the reading. `blankSeen`: a
// blank name ended the bank.
void ReadUnloadedNames(Unit& unit, bool blankSeen, LoadNotices& notices, LoadObserver& observer) {
  MaterialRecord read;
  while (ReadNameRecord(unit, read).ok()) {
    if (read.name.blank()) {
      if (!blankSeen && !notices.pastCapacity) observer.blankName(unit.recordCount());
      blankSeen = true;
      continue;
    }
    (blankSeen ? notices.afterBlankName : notices.pastCapacity) = true;
    observer.unreadName(unit.recordCount(), read.name, !blankSeen);
  }
}

// Name file: a material per record, up to BankCapacity of them, until the
// end of the file or a record whose 23 name columns are blank (the
// terminator, or any blank name). A Ctrl-Z ends the file where it stands;
// what follows it is looked at only for the notices.
IoStatus LoadNames(Unit& unit, const BankPlace& place, DataBank& bank, LoadNotices& notices,
                   LoadObserver& observer) {
  bank.count = 0;
  bool missing = false;
  IoStatus opened = OpenBankFile(unit, place, BankFile::Names, observer, missing);
  if (!opened.ok() || missing) return opened;  // a missing file holds no material

  MaterialRecord read;
  bool blankSeen = false;
  while (bank.count < BankCapacity) {
    IoStatus s = ReadNameRecord(unit, read);
    if (s.endOfInput()) break;
    if (!s.ok()) {
      CloseUnit(unit);
      return s;
    }
    if (read.name.blank()) {
      observer.blankName(unit.recordCount());
      blankSeen = true;
      break;
    }
    MaterialRecord& slot = bank.slot(++bank.count);
    slot.name = read.name;
    slot.comment = read.comment;
  }
  if (!unit.endOfInputSeen()) ReadUnloadedNames(unit, blankSeen, notices, observer);
  // A save writes back only what was loaded: the records hidden behind a
  // Ctrl-Z would be lost. A Ctrl-Z that only closes the file, as DOS
  // editors end one, hides nothing.
  bool hidden = false;
  if (unit.endOfInputSeen() && DataAfterEndMark(unit, hidden).ok() && hidden)
    notices.afterEndMark = true;
  return CloseUnit(unit);
}

// The failing field of a value record: its item, and its first column (the
// status's position is the column just past it). A record that is missing
// or could not be read has no failing field.
ValueFailure ValueFailureOf(const IoStatus& s) {
  ValueFailure failure{s, 0, 1};
  if (s.field > 0) {
    failure.item = s.field;
    failure.column = std::max(1L, s.position - ValueRecord.elements().front().width + 1);
  }
  return failure;
}

// What the load meets in a value file that is missing: once created empty,
// it has no first record.
IoStatus MissingValueFile(const Unit& unit, const BankPlace& place) {
  IoStatus missing;
  missing.kind = IoFailure::EndOfInput;
  missing.file = place.valueFile().report;
  missing.unit = unit.number();
  missing.record = 1;
  return missing;
}

// Value file: one record of 40 values for each material, in the order of
// the name file; a record that is missing or fails stops the load.
IoStatus LoadValues(Unit& unit, const BankPlace& place, DataBank& bank, LoadObserver& observer) {
  bool missing = false;
  IoStatus opened = OpenBankFile(unit, place, BankFile::Values, observer, missing);
  if (!opened.ok()) return opened;
  if (missing) {
    IoStatus s = MissingValueFile(unit, place);
    observer.valueFailure(ValueFailureOf(s));
    return s;
  }

  std::vector<Destination> fields;
  fields.reserve(ValuesPerMaterial);
  IoStatus first = IoStatus::success();
  for (int i = 1; i <= bank.count; ++i) {
    fields.clear();
    PropertyValues& values = bank.slot(i).values;
    for (int item = 1; item <= ValuesPerMaterial; ++item) fields.emplace_back(&values[item]);
    IoStatus s = ReadRecords(unit, ValueRecord, fields);
    if (s.ok()) continue;
    if (first.ok()) first = s;
    bool readOn = observer.valueFailure(ValueFailureOf(s));
    if (!readOn || s.endOfInput() || s.kind == IoFailure::ReadFailure) {
      CloseUnit(unit);
      return first;
    }
  }
  if (observer.countsUnreadValues()) {
    // Records after the last material's, which the load leaves unread.
    char scratch = ' ';
    long records = 0;
    while (ReadRecords(unit, AnyRecord, {std::span<char>(&scratch, 1)}).ok()) ++records;
    observer.unreadValues(records);
  }
  IoStatus closed = CloseUnit(unit);
  return first.ok() ? closed : first;
}

}  // namespace

IoStatus LoadDataBank(Unit& unit, const BankPlace& place, DataBank& bank, LoadNotices& notices,
                      LoadObserver& observer) {
  IoStatus s = LoadNames(unit, place, bank, notices, observer);
  if (!s.ok()) return s;
  // With no material the value file is not opened; one that is no regular
  // file still ends the load, before the save could replace it.
  if (bank.count == 0) return RegularOrMissingIn(unit, place, place.valueFile());
  return LoadValues(unit, place, bank, observer);
}

IoStatus LoadDataBank(Unit& unit, const BankPlace& place, DataBank& bank, LoadNotices& notices) {
  LoadObserver program;
  return LoadDataBank(unit, place, bank, notices, program);
}

IoStatus LoadDataBank(Unit& unit, const BankFileNames& names, DataBank& bank, LoadNotices& notices,
                      LoadObserver& observer) {
  BankPlace place(names);
  return LoadDataBank(unit, place, bank, notices, observer);
}

IoStatus LoadDataBank(Unit& unit, const BankFileNames& names, DataBank& bank,
                      LoadNotices& notices) {
  LoadObserver program;
  return LoadDataBank(unit, names, bank, notices, program);
}

}  // namespace peltori
