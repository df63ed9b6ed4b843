#include "archivers/hyp/hyp_format.h"

#include "archivers/le_bytes.h"

namespace qel::archivers::hyp {

namespace {

constexpr std::size_t kSignature = 1;
constexpr std::size_t kVersionAt = 3;
constexpr std::size_t kPacked = 4;
constexpr std::size_t kSize = 8;
constexpr std::size_t kTime = 12;
constexpr std::size_t kCrc = 16;
constexpr std::size_t kAttr = 20;
constexpr std::size_t kNameLength = 21;

}  // namespace

std::vector<uint8_t> MemberBlock(const MemberHeader& h) {
  if (h.name.empty() || h.name.size() > kNameMax) return {};
  std::vector<uint8_t> b(kFixedSize, 0);
  b[0] = kMarker;
  b[kSignature] = h.stored ? 'S' : 'H';
  b[kSignature + 1] = h.stored ? 'T' : 'P';
  b[kVersionAt] = kVersion;
  PutLe32(b, kPacked, h.packedSize);
  PutLe32(b, kSize, h.size);
  PutLe32(b, kTime, h.time.packed());
  PutLe32(b, kCrc, h.crc32);
  b[kAttr] = h.attr.bits();
  b[kNameLength] = static_cast<uint8_t>(h.name.size());
  b.insert(b.end(), h.name.begin(), h.name.end());
  return b;
}

std::optional<MemberHeader> ParseFixedPart(std::span<const uint8_t> b) {
  if (b.size() < kFixedSize || b[0] != kMarker) return std::nullopt;
  MemberHeader h;
  if (b[kSignature] == 'S' && b[kSignature + 1] == 'T')
    h.stored = true;
  else if (b[kSignature] == 'H' && b[kSignature + 1] == 'P')
    h.stored = false;
  else
    return std::nullopt;
  h.packedSize = GetLe32(b, kPacked);
  h.size = GetLe32(b, kSize);
  // The reader takes a packed size above the unpacked one for damage.
  if (static_cast<int32_t>(h.packedSize) > static_cast<int32_t>(h.size)) return std::nullopt;
  if (h.stored && h.packedSize != h.size) return std::nullopt;
  h.time = dos::DosDateTime(GetLe32(b, kTime));
  h.crc32 = GetLe32(b, kCrc);
  h.attr = dos::DosAttr(b[kAttr]);
  return h;
}

}  // namespace qel::archivers::hyp
