#include "archivers/hyp/hyp_format.h"

#include <algorithm>

namespace qel::archivers::hyp {

namespace {

constexpr uint8_t kHyperVersion = 0x26;

void PutSignature(std::span<uint8_t> b, const char (&signature)[3]) {
  std::copy(signature, signature + kSignatureSize, b.begin() + kSignature);
}

bool HasSignature(std::span<const uint8_t> b, const char (&signature)[3]) {
  return std::equal(signature, signature + kSignatureSize, b.begin() + kSignature);
}

}  // namespace

std::vector<uint8_t> MemberBlock(const MemberHeader& h) {
  if (h.name.empty() || h.name.size() > kNameMax) return {};
  std::vector<uint8_t> b(kFixedSize, 0);
  kMarker.Put(b, kMarkerValue);
  PutSignature(b, h.stored ? kStoredSignature : kPackedSignature);
  kVersion.Put(b, kHyperVersion);
  kPacked.Put(b, h.packedSize);
  kUnpacked.Put(b, h.size);
  kTime.Put(b, h.time.packed());
  kCrc.Put(b, h.crc32);
  kAttr.Put(b, h.attr.bits());
  kNameLength.Put(b, static_cast<uint8_t>(h.name.size()));
  b.insert(b.end(), h.name.begin(), h.name.end());
  return b;
}

std::optional<MemberHeader> ParseFixedPart(std::span<const uint8_t> b) {
  if (b.size() < kFixedSize || kMarker.Get(b) != kMarkerValue) return std::nullopt;
  MemberHeader h;
  if (HasSignature(b, kStoredSignature))
    h.stored = true;
  else if (HasSignature(b, kPackedSignature))
    h.stored = false;
  else
    return std::nullopt;
  h.packedSize = kPacked.Get(b);
  h.size = kUnpacked.Get(b);
  // The reader takes a packed size above the unpacked one for damage.
  if (static_cast<int32_t>(h.packedSize) > static_cast<int32_t>(h.size)) return std::nullopt;
  if (h.stored && h.packedSize != h.size) return std::nullopt;
  h.time = dos::DosDateTime(kTime.Get(b));
  h.crc32 = kCrc.Get(b);
  h.attr = dos::DosAttr(kAttr.Get(b));
  return h;
}

}  // namespace qel::archivers::hyp
