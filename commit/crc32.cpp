#include "commit/crc32.h"

#include <zlib.h>

namespace peltori {

std::uint32_t Crc32Update(std::uint32_t crc, std::string_view bytes) {
  // crc32_z takes the length as a size_t: a block beyond 4 GiB is whole.
  return static_cast<std::uint32_t>(
      ::crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::uint32_t Crc32(std::string_view bytes) { return Crc32Update(0, bytes); }

}  // namespace peltori
