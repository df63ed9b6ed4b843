// MD: a chain of 122-byte headers, each followed by its packed data.
#include <algorithm>
#include <array>

#include "archive/arc_state.h"

namespace qel {

namespace {

constexpr std::size_t kHeaderRead = 122;
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kMethod = 24;
constexpr std::size_t kUnpacked = 25;
constexpr std::size_t kPacked = 29;
constexpr std::size_t kAttr = 33;
constexpr std::size_t kDateTime = 35;
constexpr std::size_t kName = 41;
constexpr std::size_t kNameMax = 12;
constexpr std::size_t kDirectory = 54;
constexpr std::size_t kDirectoryMax = 67;  // what the header holds

// A length-prefixed string, no longer than its field.
std::string_view PascalString(std::span<const uint8_t> h, std::size_t at, std::size_t max) {
  return TextOf(h.subspan(at + 1, std::min<std::size_t>(h[at], max)));
}

uint8_t EntryCodeOf(uint8_t method) { return method == 0 ? 170 : method == 1 ? 171 : 179; }

}  // namespace

bool ReadMdEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  if (!SeekNextHeader(arc)) return false;
  std::array<uint8_t, kHeaderRead> h;
  if (!arc.file.ReadExact(h) || h[0] != 'M' || h[1] != 'D' || h[2] != 'm' || h[3] != 'd')
    return false;
  int32_t packed = Le32(h, kPacked);
  // A header size of 0 with no data would read this header for ever.
  if (!StepBy(arc, entry, int64_t{Le16(h, kHeaderSize)} + packed)) return false;
  entry.Name = PascalString(h, kName, kNameMax);
  entry.Path = PascalString(h, kDirectory, kDirectoryMax);
  entry.EntryCode = EntryCodeOf(h[kMethod]);
  entry.OrigSize = Le32(h, kUnpacked);
  entry.PackedSize = packed;
  entry.Attr = h[kAttr];
  entry.DateTime = dos::DosDateTime(Le32u(h, kDateTime));
  return true;
}

}  // namespace qel
