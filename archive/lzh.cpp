// LZH: member headers of levels 0, 1 and 2, each followed by its packed
// data; a zero byte or the end of the file closes the archive.
#include <algorithm>
#include <array>
#include <string>

#include "archive/arc_names.h"
#include "archive/arc_state.h"
#include "archive/arc_time.h"
#include "platform/paths.h"

namespace qel {

namespace {

constexpr std::size_t kBaseRead = 22;
constexpr std::size_t kHeaderSize = 0;
constexpr std::size_t kMethodId = 2;
constexpr std::size_t kPacked = 7;
constexpr std::size_t kUnpacked = 11;
constexpr std::size_t kTime = 15;
constexpr std::size_t kAttr = 19;
constexpr std::size_t kLevel = 20;
constexpr std::size_t kNameLength = 21;

constexpr std::size_t kLevel2Fixed = 24;   // extended headers start here
constexpr std::size_t kLevel2Skipped = 2;  // the rest of the CRC and the OS id
constexpr std::size_t kNameCrcSize = 2;
constexpr std::size_t kStoredNameMax = 79;
constexpr std::size_t kExtendedRead = 255;
constexpr int64_t kBaseSizeBias = 2;  // the size byte counts from offset 2

constexpr uint8_t kExtFileName = 1;
constexpr uint8_t kExtDirectory = 2;
constexpr std::size_t kExtHeaderFixed = 3;  // size and type
constexpr int64_t kExtSizeField = 2;

constexpr uint8_t kOtherMethodCode = 249;

uint8_t EntryCodeOf(char kind, char version) {
  static const uint8_t kH[6] = {200, 201, 204, 205, 206, 207};
  static const uint8_t kZ[6] = {230, 231, 232, 233, 202, 203};
  if (version < '0' || version > '5') return kOtherMethodCode;
  return (kind == 'h' ? kH : kZ)[version - '0'];
}

bool MethodPasses(std::span<const uint8_t> id) {
  return ((id[0] == '-' && id[1] == 'l') || id[4] == '-') && (id[2] == 'h' || id[2] == 'z');
}

struct ExtendedNames {
  std::string name;
  std::string directory;  // with '\' for the FF separators
  bool hasName = false;
  bool hasDirectory = false;
};

// Extended headers are told apart by their type byte, not their place:
// writers put a CRC header (type 0) before the name.
ExtendedNames FindExtendedNames(std::span<const uint8_t> r) {
  ExtendedNames found;
  std::size_t at = 0;
  while (at + kExtHeaderFixed <= r.size()) {
    uint16_t size = Le16(r, at);
    if (size < kExtHeaderFixed) break;  // 0 ends the chain; 1 and 2 are damage
    std::size_t end = std::min<std::size_t>(at + size, r.size());
    std::string data(TextOf(r.subspan(at + kExtHeaderFixed, end - at - kExtHeaderFixed)));
    uint8_t type = r[at + 2];
    if (type == kExtFileName && !found.hasName) {
      found.name = data;
      found.hasName = true;
    } else if (type == kExtDirectory && !found.hasDirectory) {
      ReplaceChar(data, '\xFF', '\\');
      found.directory = data;
      found.hasDirectory = true;
    }
    at += size;
  }
  return found;
}

// Up to 255 bytes of the extended headers, no further than `limit` bytes.
bool ReadExtendedArea(ArcState& arc, int64_t limit, std::array<uint8_t, kExtendedRead>& r,
                      std::span<const uint8_t>& area) {
  std::size_t want = static_cast<std::size_t>(std::clamp<int64_t>(limit, 0, kExtendedRead));
  int64_t got = arc.file.Read(std::span(r).first(want));
  if (got < 0) return false;
  area = std::span<const uint8_t>(r).first(static_cast<std::size_t>(got));
  return true;
}

bool ReadLevel2(ArcState& arc, std::span<const uint8_t> h, ArcEntry& entry) {
  uint16_t total = Le16(h, kHeaderSize);
  std::array<uint8_t, kExtendedRead> r;
  std::span<const uint8_t> area;
  SkipBytes(arc, kLevel2Skipped);  // a header cut short here reads no extended headers
  if (!ReadExtendedArea(arc, int64_t{total} - int64_t{kLevel2Fixed}, r, area)) return false;
  ExtendedNames names = FindExtendedNames(area);
  entry.Name = names.name;
  entry.Path = names.directory;
  entry.DateTime = DosTimeFromUnix(Le32(h, kTime));
  return StepBy(arc, entry, int64_t{total} + Le32(h, kPacked));
}

bool ReadLevel01(ArcState& arc, std::span<const uint8_t> h, ArcEntry& entry) {
  bool level1 = h[kLevel] == 1;
  std::array<uint8_t, 255 + kNameCrcSize> bytes;
  std::size_t want = h[kNameLength] + kNameCrcSize;
  // A level-1 name may be empty: directory entries keep everything in the
  // extended headers.
  int64_t minimum = level1 && h[kNameLength] == 0 ? kNameCrcSize : 3;
  int64_t got = arc.file.Read(std::span(bytes).first(want));
  if (got < minimum) return false;
  std::string name(TextOf(std::span(bytes).first(static_cast<std::size_t>(got) - kNameCrcSize)));
  name.resize(std::min(name.size(), kStoredNameMax));
  std::size_t split = name.rfind('\\');
  std::string path = split == std::string::npos ? "" : name.substr(0, split + 1);
  if (split != std::string::npos) name.erase(0, split + 1);

  int32_t packed = Le32(h, kPacked);
  int64_t baseEnd = int64_t{h[kHeaderSize]} + kBaseSizeBias;
  if (level1) {
    // Level 1 may keep the name and directory in extended headers; their
    // chain starts with the size field that closes the base header.
    std::array<uint8_t, kExtendedRead> r;
    std::span<const uint8_t> area;
    if (arc.file.Seek(int64_t{arc.nextHeaderPos} + baseEnd - kExtSizeField) &&
        ReadExtendedArea(arc, int64_t{packed} + kExtSizeField, r, area)) {
      ExtendedNames names = FindExtendedNames(area);
      if (name.empty()) name = names.name;
      if (path.empty()) path = dos::AddTrailingBackslash(names.directory);
    }
  }
  entry.Name = dos::DosUpper(name);
  entry.Path = dos::DosUpper(path);
  entry.DateTime = dos::DosDateTime(Le32u(h, kTime));
  return StepBy(arc, entry, baseEnd + packed);
}

}  // namespace

bool ReadLzhEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  if (!SeekNextHeader(arc)) return false;
  std::array<uint8_t, kBaseRead> h;
  if (!arc.file.ReadExact(h)) return false;
  auto id = std::span<const uint8_t>(h).subspan(kMethodId, 5);
  if (!MethodPasses(id)) return false;
  entry.EntryCode = EntryCodeOf(static_cast<char>(id[2]), static_cast<char>(id[3]));
  entry.OrigSize = Le32(h, kUnpacked);
  entry.PackedSize = Le32(h, kPacked);
  entry.Attr = h[kAttr];
  return h[kLevel] == 2 ? ReadLevel2(arc, h, entry) : ReadLevel01(arc, h, entry);
}

}  // namespace qel
