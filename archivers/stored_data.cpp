#include "archivers/stored_data.h"

#include <zlib.h>

#include <algorithm>

namespace qel::archivers {

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    uInt n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
    crc = static_cast<uint32_t>(crc32(crc, bytes.data(), n));
    bytes = bytes.subspan(n);
  }
  return crc;
}

std::size_t StoredData::Read(std::span<uint8_t> buffer) {
  if (!source_ || left_ == 0 || !source_->Seek(next_)) return 0;
  std::size_t want = std::min<std::size_t>(buffer.size(), left_);
  int64_t got = source_->Read(buffer.first(want));
  if (got <= 0) return 0;
  auto n = static_cast<std::size_t>(got);
  crc_ = Crc32(crc_, buffer.first(n));
  next_ += got;
  left_ -= static_cast<uint32_t>(n);
  return n;
}

}  // namespace qel::archivers
