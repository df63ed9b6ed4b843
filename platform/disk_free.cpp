/*
 * Turns a host's block size and byte counts into 16-bit sector and 32-bit cluster figures.
 */
#include "platform/disk_free.h"

#include <algorithm>
#include <climits>

namespace dos {

DiskFree CappedDiskFree(uint64_t blockSize, uint64_t freeBytes, uint64_t totalBytes,
                        std::optional<uint64_t> configuredFree) {
  uint64_t cluster = blockSize ? blockSize : 4096;
  DiskFree result;
  // 4096 becomes 8 sectors of 512; otherwise one cluster is one sector.
  if (cluster % 512 == 0 && cluster / 512 <= 0xFFFF) {
    result.bytesPerSector = 512;
    result.sectorsPerCluster = static_cast<uint16_t>(cluster / 512);
  } else {
    result.bytesPerSector = static_cast<uint16_t>(std::min<uint64_t>(cluster, 0xFFFF));
    result.sectorsPerCluster = 1;
    // Counts below must use the unit actually reported.
    cluster = result.bytesPerSector;
  }
  if (configuredFree) freeBytes = *configuredFree;
  // With 4096-byte clusters the cap is 524287.
  uint64_t cap = static_cast<uint64_t>(INT32_MAX) / cluster;
  uint64_t freeClusters = std::min(freeBytes / cluster, cap);
  // A configured free figure may exceed the host's total, so total is raised to match.
  uint64_t totalClusters = std::max(std::min(totalBytes / cluster, cap), freeClusters);
  result.freeClusters = static_cast<uint32_t>(freeClusters);
  result.totalClusters = static_cast<uint32_t>(totalClusters);
  return result;
}

}  // namespace dos
