// Fuzz target: the direct reader of the E writer's forms against the reader
// of every form. Any columns read both ways give the same failure and the
// same value, to the bit; columns the direct reader takes are read without
// a failure by the general one, and a value written and read back directly
// is read as the general reader reads it.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "recio/fields.h"

using namespace peltori;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void Compare(std::string_view columns) {
  double any = -7.0, both = -7.0, direct = -7.0;
  FieldRead general = ReadAnyExponentField(columns, 5, any);
  FieldRead read = ReadExponentField(columns, 5, both);
  Require(read.failure == general.failure && read.taken == general.taken);
  Require(std::bit_cast<std::uint64_t>(any) == std::bit_cast<std::uint64_t>(both));
  if (ReadWrittenExponentField(columns, direct)) {
    Require(general.failure == IoFailure::None);
    Require(std::bit_cast<std::uint64_t>(direct) == std::bit_cast<std::uint64_t>(any));
  } else {
    Require(direct == -7.0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Compare(text.substr(0, 24));
  // The first eight bytes as a double, written as the save writes it.
  if (size >= 9) {
    double value;
    std::memcpy(&value, data, sizeof value);
    int digits = 1 + data[8] % 16;
    std::string field;
    WriteExponentField(field, digits + 6 + data[8] / 16 % 4, digits, value);
    Compare(field);
  }
  return 0;
}
