// Fuzz target: the field readers and the record reader on arbitrary lines.
//
// The bytes are the contents of a file read through the layouts the program
// reads with (a name record, a value record, a three-column number, an
// answer line), record after record, until the end of input. Every read
// must end in a status; a value read must be a finite double.
#include <sys/mman.h>
#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "recio/fields.h"
#include "recio/record_format.h"
#include "recio/unit.h"

using namespace peltori;

namespace {

const RecordFormat NameRecord("A23, A75");
const RecordFormat ValueRecord("40E10.5");
const RecordFormat NumberField("I3");
const RecordFormat AnswerLine("A1");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // The pure field readers on the first columns.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::int32_t integer = 0;
  double real = 0;
  ReadIntegerField(text.substr(0, 3), integer);
  FieldRead r = ReadExponentField(text.substr(0, 10), 5, real);
  if (r.failure == IoFailure::None && !std::isfinite(real)) std::abort();
  std::string written;
  WriteExponentField(written, 10, 5, real);
  if (written.size() != 10) std::abort();

  // The record reader on the whole input.
  int fd = memfd_create("fuzz", 0);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  lseek(fd, 0, SEEK_SET);
  Unit unit(Unit::BankUnitNumber);
  unit.bindFile("FUZZ", fd, false);
  char name[23], comment[75], answer;
  double values[40];
  for (int statement = 0; statement < 4096; ++statement) {
    IoStatus s;
    switch (statement % 4) {
      case 0:
        s = ReadRecords(unit, NameRecord, {std::span<char>(name), std::span<char>(comment)});
        break;
      case 1: {
        std::vector<Destination> fields;
        for (double& v : values) fields.emplace_back(&v);
        s = ReadRecords(unit, ValueRecord, fields);
        if (s.ok())
          for (double v : values)
            if (!std::isfinite(v)) std::abort();
        break;
      }
      case 2: s = ReadRecords(unit, NumberField, {&integer}); break;
      case 3: s = ReadRecords(unit, AnswerLine, {std::span<char>(&answer, 1)}); break;
    }
    if (s.endOfInput()) break;
  }
  CloseUnit(unit);
  return 0;
}
