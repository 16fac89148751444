// Fuzz target: the table reader of pelbank import on arbitrary bytes.
//
// The first byte gives the size of the reads (1 to 256 bytes each, so that
// blocks end anywhere); the rest is the table. It is read twice:
//   - by the CSV reader with bounds of its own (up to 8 fields of up to 32
//     bytes, chosen by the second byte): every record it gives holds no
//     field past its bound and no more fields than the bound, a record
//     with more fields is passed over to its end, and the reading ends;
//   - as an import table, then planned onto a bank of two materials: the
//     rows kept and the findings stay within what a bank can hold, and a
//     plan without errors stores no name or comment that PELNAM cannot hold
//     or that would drive a terminal.
// Any breach aborts. A crash, a hang or a reading whose memory grows with
// the input shows as libFuzzer's own failure.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "pelbank/formats/csv.h"
#include "pelbank/formats/csv_import.h"
#include "pelbank/planner/import_plan.h"
#include "recio/message_text.h"

using namespace peltori;
using namespace peltori::pelbank;

namespace {

CsvSource Reads(std::string_view data, size_t size) {
  return [data, size](char* block, size_t room) mutable -> ssize_t {
    size_t n = std::min({room, size, data.size()});
    std::memcpy(block, data.data(), n);
    data.remove_prefix(n);
    return static_cast<ssize_t>(n);
  };
}

void Require(bool condition) {
  if (!condition) std::abort();
}

void ReadWithBounds(std::string_view table, size_t readSize, std::uint8_t shape) {
  CsvBounds bounds;
  bounds.fields = 1 + shape % 8;
  for (size_t i = 0; i < bounds.fields / 2; ++i) bounds.fieldBytes.push_back(i * 4);
  bounds.otherFieldBytes = 1 + shape / 8;
  CsvReader reader(Reads(table, readSize));
  reader.setBounds(bounds);
  CsvRecord record;
  for (long records = 0;; ++records) {
    Require(records <= static_cast<long>(table.size()));  // each record takes a byte at least
    CsvReader::Next next = reader.next(record);
    Require(record.fields.size() <= bounds.fields);
    for (size_t i = 0; i < record.fields.size(); ++i)
      Require(record.fields[i].text.size() <= bounds.bytesOf(i) ||
              (next == CsvReader::Next::FieldTooLong && i + 1 == record.fields.size()));
    if (next == CsvReader::Next::TooManyFields) {
      Require(record.fields.size() == bounds.fields);
      long fields = 0;
      next = reader.skipRest(fields);
      if (next == CsvReader::Next::Record) Require(fields > static_cast<long>(bounds.fields));
    }
    if (next != CsvReader::Next::Record) return;
  }
}

void Import(std::string_view table, size_t readSize) {
  CsvReader reader(Reads(table, readSize));
  ImportTable read = ReadImportTable(reader, "fuzz.csv");
  Require(read.rows.size() <= static_cast<size_t>(BankCapacity));
  // The findings are bounded: MaxImportErrors errors, each row's few.
  Require(read.findings.size() <= static_cast<size_t>(MaxImportErrors) + 2 * 43 + 2);

  DataBank bank;
  bank.count = 2;
  bank.slot(1).name.assign("PINE");
  bank.slot(2).name.assign("OAK");
  ImportPlan plan = PlanImport(bank, std::move(read), "fuzz.csv");
  Require(plan.result.count <= BankCapacity);
  if (HasErrors(plan.findings)) return;
  for (int i = 1; i <= plan.result.count; ++i) {
    const MaterialRecord& m = plan.result.slot(i);
    Require(!m.name.blank());
    for (std::string_view text : {m.name.view(), m.comment.view()})
      Require(FirstControlByte(text) == std::string_view::npos);
  }
  DescribeChanges(plan);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t readSize = 1 + data[0];
  const std::string_view table(reinterpret_cast<const char*>(data) + 2, size - 2);
  ReadWithBounds(table, readSize, data[1]);
  Import(table, readSize);
  return 0;
}
