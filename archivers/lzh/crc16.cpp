/*
 * Computes the CRC a byte at a time from a table built at compile time; passing a result back in
 * as crc carries the sum on over the next piece.
 */
#include "archivers/lzh/crc16.h"

#include <array>

namespace qel::archivers::lzh {

namespace {

constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    // 0xA001 is 0x8005 with its bits reversed, as the low bit leaves first.
    for (int k = 0; k < 8; ++k) r = (r & 1) ? (r >> 1) ^ 0xA001 : r >> 1;
    table[i] = static_cast<uint16_t>(r);
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace

uint16_t Crc16(uint16_t crc, std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) crc = static_cast<uint16_t>(kTable[(crc ^ b) & 0xFF] ^ (crc >> 8));
  return crc;
}

}  // namespace qel::archivers::lzh
