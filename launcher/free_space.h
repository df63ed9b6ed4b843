// The free-space check: the product archive's directory says how much room
// the unpacked files take in whole clusters of the target drive; the run
// stops before unpacking when the drive has less free.
#pragma once

#include <cstdint>

namespace qel {

// Bytes an entry of this code takes once unpacked, in whole clusters; 0 for
// entries that are not files the launcher unpacks.
int64_t EntryNeed(uint8_t entryCode, int32_t origSize, int32_t clusterSize);

}  // namespace qel
