// DWC: the directory sits at the end of the file, behind a trailer that ends
// in the letters "DWC"; the first call finds it, later calls read on.
#include <algorithm>
#include <array>

#include "archive/arc_state.h"
#include "archive/arc_time.h"
#include "platform/paths.h"

namespace qel {

namespace {

constexpr int kWindows = 10;
constexpr int64_t kWindowStep = 251;
constexpr int64_t kWindowBack = 5;
constexpr std::size_t kWindowRead = 256;
constexpr std::size_t kMarkSize = 3;

constexpr std::size_t kTrailerSize = 27;
constexpr std::size_t kTrailerLength = 0;
constexpr std::size_t kEntrySize = 2;
constexpr std::size_t kEntryCount = 20;
constexpr int32_t kMaxEntries = 1800;

constexpr std::size_t kEntryRead = 34;
constexpr std::size_t kNameField = 13;
constexpr std::size_t kUnpacked = 13;
constexpr std::size_t kTimeStamp = 17;
constexpr std::size_t kPacked = 21;
constexpr std::size_t kFlags = 29;
constexpr uint8_t kFlagCode250 = 0x02;

// The file offset just after the last "DWC" in the file's tail, or -1.
int64_t FindMark(ArcState& arc) {
  std::array<uint8_t, kWindowRead> bytes;
  for (int i = 1; i <= kWindows; ++i) {
    int64_t start = std::max<int64_t>(0, arc.file.Size() - (kWindowStep * i + kWindowBack));
    if (!arc.file.Seek(start)) return -1;
    int64_t n = arc.file.Read(bytes);
    if (n < 0) return -1;
    for (int64_t j = n - static_cast<int64_t>(kMarkSize); j >= 0; --j)
      if (bytes[j] == 'D' && bytes[j + 1] == 'W' && bytes[j + 2] == 'C')
        return start + j + static_cast<int64_t>(kMarkSize);
  }
  return -1;
}

// Finds the directory and stands at its first entry.
bool FindDirectory(ArcState& arc) {
  int64_t end = FindMark(arc);
  std::array<uint8_t, kTrailerSize> t;
  if (end < 0 || !arc.file.Seek(end - static_cast<int64_t>(kTrailerSize)) || !arc.file.ReadExact(t))
    return false;
  int32_t count = Le32(t, kEntryCount);
  if (count < 0 || count > kMaxEntries) return false;
  int64_t start = end - (int64_t{t[kEntrySize]} * count + Le16(t, kTrailerLength));
  // A directory at offset 0 would make every later call look like the first.
  if (start <= 0 || !arc.file.Seek(start)) return false;
  arc.nextHeaderPos = static_cast<int32_t>(start);
  arc.dwcCount = static_cast<uint16_t>(count);
  arc.dwcIndex = 1;
  return true;
}

}  // namespace

bool ReadDwcEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  if (arc.nextHeaderPos == 0 && !FindDirectory(arc)) return false;
  if (arc.dwcIndex > arc.dwcCount) return false;
  std::array<uint8_t, kEntryRead> e;
  if (!arc.file.ReadExact(e)) return false;
  entry.EntryCode = (e[kFlags] & kFlagCode250) ? 250 : 251;
  entry.Name = dos::DosUpper(BeforeNul(std::span(e).first(kNameField)));
  entry.OrigSize = Le32(e, kUnpacked);
  entry.PackedSize = Le32(e, kPacked);
  entry.DateTime = DosTimeFromUnix(Le32(e, kTimeStamp));
  ++arc.dwcIndex;
  return true;
}

}  // namespace qel
