// Little-endian fields in byte buffers, as the archive formats store them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qel::archivers {

// Overwrites bytes that are already there and never grows b, which must hold at least at + 2
// bytes; 0x1234 goes in as 0x34, 0x12.
inline void PutLe16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t GetLe16(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t GetLe32(std::span<const uint8_t> b, std::size_t at) {
  // Each byte is widened first, since a top byte of 0x80 or more would not fit a shifted int.
  return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
         (uint32_t{b[at + 3]} << 24);
}

}  // namespace qel::archivers
