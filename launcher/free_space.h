// The free-space check: the product archive's directory says how much room
// the unpacked files take in whole clusters of the target drive; the run
// stops before unpacking when the drive has less free.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/product_config.h"

namespace qel {

// Bytes an entry of this code takes once unpacked, in whole clusters; 0 for
// entries that are not files the launcher unpacks.
int64_t EntryNeed(uint8_t entryCode, int32_t origSize, int32_t clusterSize);

// Runs the check with its status words on the "Calculating space" line and
// returns the message that ends the run, or "".
std::string CheckFreeSpaceOf(const ProductConfig& config);

}  // namespace qel
