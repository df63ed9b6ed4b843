// Format detection: the signature scan over the first block (or, for
// self-extracting archives, the first seven) and the GIF test.
#pragma once

#include <cstdint>

#include "archive/byte_source.h"

namespace qel {

struct Detected {
  uint8_t format = 0;       // 0 when nothing was found
  int32_t firstHeader = 0;  // file offset of the first header
};

// Scans the file from its start; the position afterwards is unspecified.
Detected ScanSignatures(ByteSource& file, bool scanSfx);

// 10 for GIF, 11 for GIFLITE, 0 when the file is not a GIF picture.
uint8_t DetectGif(ByteSource& file);

}  // namespace qel
