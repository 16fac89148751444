// The checksum of a save's record and of the files it describes: CRC-32 as
// zlib computes it (the polynomial of gzip and PNG), 0 for no bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace peltori {

// The checksum of `bytes`.
std::uint32_t Crc32(std::string_view bytes);
// The checksum of the bytes before `bytes` (whose checksum was `crc`) and
// `bytes` after them, for a file read block by block.
std::uint32_t Crc32Update(std::uint32_t crc, std::string_view bytes);

}  // namespace peltori
