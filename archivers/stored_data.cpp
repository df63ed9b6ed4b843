/*
 * Moves stored bytes between archives, files and callers, with the CRC-32 kept along the way.
 * ArchiveFile owns an open archive, StoredData reads one member's range from it, and
 * CopyArchiveBytes carries a range over without looking at its content.
 */
#include "archivers/stored_data.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace qel::archivers {

uint32_t Crc32(uint32_t crc, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    // zlib counts in uInt, which can be narrower than size_t, so long spans go in pieces: 2.5 GiB
    // is taken as 1, 1 and 0.5 GiB.
    uInt n = static_cast<uInt>(std::min<std::size_t>(bytes.size(), 1u << 30));
    crc = static_cast<uint32_t>(crc32(crc, bytes.data(), n));
    bytes = bytes.subspan(n);
  }
  return crc;
}

bool ArchiveFile::Open(const dos::DosPath& path) {
  source_.Close();
  auto handle = dos::Files().Open(path, dos::kOpenRead | dos::kDenyWrite);
  if (!handle.ok()) return false;
  if (source_.Attach(handle.value)) return true;
  // source_ did not take the handle, so its Close would not release it.
  dos::Files().Close(handle.value);
  return false;
}

Outcome CopyArchiveBytes(ByteSource& from, int64_t start, int64_t end, OutputFile& to,
                         const std::string& name) {
  constexpr std::size_t kBlock = 1 << 20;
  std::vector<uint8_t> block;
  for (int64_t at = start; at < end;) {
    block.resize(static_cast<std::size_t>(std::min<int64_t>(kBlock, end - at)));
    if (!from.Seek(at) || !from.ReadExact(block))
      return {Failure::kDamaged, name + ": cannot read it from the old archive"};
    if (!to.Write(block)) return WriteFailed(to);
    at += static_cast<int64_t>(block.size());
  }
  return {};
}

Outcome WriteFailed(const OutputFile& out) {
  if (out.failure() == Failure::kDiskFull)
    return {Failure::kDiskFull, "Disk full: " + out.path().str()};
  return {Failure::kCannotWrite, "Cannot write " + out.path().str()};
}

std::size_t StoredData::Read(std::span<uint8_t> buffer) {
  // Seeks on every call, so other reads through the same source in between do no harm.
  if (!source_ || left_ == 0 || !source_->Seek(next_)) return 0;
  std::size_t want = std::min<std::size_t>(buffer.size(), left_);
  int64_t got = source_->Read(buffer.first(want));
  if (got <= 0) return 0;
  auto n = static_cast<std::size_t>(got);
  // Counts the bytes that arrived, not those asked for, so a short read keeps CRC, position and
  // remainder in step.
  crc_ = Crc32(crc_, buffer.first(n));
  next_ += got;
  left_ -= static_cast<uint32_t>(n);
  return n;
}

}  // namespace qel::archivers
