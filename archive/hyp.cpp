// HYP: member headers, each followed by its packed data, to the end of the
// file; there is no end marker.
#include <array>

#include "archive/arc_state.h"

namespace qel {

namespace {

constexpr std::size_t kFixedRead = 21;
constexpr std::size_t kNameRead = 255;  // the length byte and the name
constexpr int64_t kNameReadMinimum = 3;
constexpr std::size_t kSignature = 1;
constexpr std::size_t kPacked = 4;
constexpr std::size_t kUnpacked = 8;
constexpr std::size_t kDateTime = 12;
constexpr std::size_t kAttr = 20;
constexpr int64_t kHeaderBase = 22;

constexpr uint8_t kStoredCode = 190;
constexpr uint8_t kPackedCode = 191;

}  // namespace

bool ReadHypEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  if (!SeekNextHeader(arc)) return false;
  std::array<uint8_t, kFixedRead> h;
  if (!arc.file.ReadExact(h) || h[0] != 0x1A) return false;
  bool stored = h[kSignature] == 'S' && h[kSignature + 1] == 'T';
  bool packed = h[kSignature] == 'H' && h[kSignature + 1] == 'P';
  if (!stored && !packed) return false;
  if (Le32(h, kPacked) > Le32(h, kUnpacked)) return false;

  std::array<uint8_t, kNameRead> name;
  int64_t got = arc.file.Read(name);
  if (got < kNameReadMinimum) return false;
  std::size_t length = name[0];
  std::size_t available = std::min<std::size_t>(length, static_cast<std::size_t>(got) - 1);
  entry.Name = TextOf(std::span(name).subspan(1, available));
  entry.OrigSize = Le32(h, kUnpacked);
  entry.PackedSize = Le32(h, kPacked);
  entry.EntryCode = stored ? kStoredCode : kPackedCode;
  entry.DateTime = dos::DosDateTime(Le32u(h, kDateTime));
  entry.Attr = h[kAttr];
  return StepBy(arc, entry, kHeaderBase + static_cast<int64_t>(length) + Le32(h, kPacked));
}

}  // namespace qel
