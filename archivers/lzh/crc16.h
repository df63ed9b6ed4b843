// The CRC-16 of LZH members and headers (polynomial 0x8005, reflected,
// starting at 0).
#pragma once

#include <cstdint>
#include <span>

namespace qel::archivers::lzh {

uint16_t Crc16(uint16_t crc, std::span<const uint8_t> bytes);

}  // namespace qel::archivers::lzh
