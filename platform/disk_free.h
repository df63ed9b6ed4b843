// The figures of the DOS free-space service for a host file system.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/dos_files.h"

namespace dos {

// The cluster is the host's block size; counts are capped so that free (and
// total) bytes never exceed 2 GiB - 1. A configured figure (free=N) replaces
// the host's free bytes.
DiskFree CappedDiskFree(uint64_t blockSize, uint64_t freeBytes, uint64_t totalBytes,
                        std::optional<uint64_t> configuredFree);

}  // namespace dos
