// LZH: member headers of levels 0, 1 and 2, each followed by its packed
// data; a zero byte or the end of the file closes the archive.
#include <algorithm>
#include <array>
#include <string>

#include "archive/arc_names.h"
#include "archive/arc_state.h"
#include "archive/arc_time.h"
#include "archive/layout/lzh_layout.h"
#include "platform/paths.h"

namespace qel {

namespace {

using namespace layout::lzh;

constexpr std::size_t kBaseRead = kName;  // all but the name of a level 0 or 1 header
constexpr std::size_t kStoredNameMax = 79;
constexpr std::size_t kExtendedRead = 255;

uint8_t EntryCodeOf(char kind, char version) {
  if (version < '0' || version > '5') return kLzhOtherCode;
  return (kind == 'h' ? kLzhLhCodes : kLzhLzCodes)[static_cast<std::size_t>(version - '0')];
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
  while (at + kExtendedFixed <= r.size()) {
    auto header = r.subspan(at);
    uint16_t size = kExtendedSize.Get(header);
    if (size < kExtendedFixed) break;  // 0 ends the chain; 1 and 2 are damage
    std::size_t end = std::min<std::size_t>(size, header.size());
    std::string data(TextOf(header.subspan(kExtendedFixed, end - kExtendedFixed)));
    uint8_t type = kExtendedType.Get(header);
    if (type == kExtName && !found.hasName) {
      found.name = data;
      found.hasName = true;
    } else if (type == kExtDirectory && !found.hasDirectory) {
      ReplaceChar(data, static_cast<char>(kDirectorySeparator), '\\');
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
  uint16_t total = kTotalSize.Get(h);
  std::array<uint8_t, kExtendedRead> r;
  std::span<const uint8_t> area;
  // To the extended headers, past the CRC and the OS id; a header cut short
  // here reads none.
  SkipBytes(arc, kLevel2Size - kBaseRead);
  if (!ReadExtendedArea(arc, int64_t{total} - int64_t{kLevel2Size}, r, area)) return false;
  ExtendedNames names = FindExtendedNames(area);
  entry.Name = names.name;
  entry.Path = names.directory;
  entry.DateTime = DosTimeFromUnix(kTime.Signed(h));
  return StepBy(arc, entry, int64_t{total} + kPacked.Signed(h));
}

bool ReadLevel01(ArcState& arc, std::span<const uint8_t> h, ArcEntry& entry) {
  bool level1 = kLevel.Get(h) == 1;
  uint8_t nameLength = kNameLength.Get(h);
  std::array<uint8_t, 255 + kNameCrcSize> bytes;
  std::size_t want = nameLength + kNameCrcSize;
  // A level-1 name may be empty: directory entries keep everything in the
  // extended headers.
  int64_t minimum = level1 && nameLength == 0 ? kNameCrcSize : 3;
  int64_t got = arc.file.Read(std::span(bytes).first(want));
  if (got < minimum) return false;
  std::string name(TextOf(std::span(bytes).first(static_cast<std::size_t>(got) - kNameCrcSize)));
  name.resize(std::min(name.size(), kStoredNameMax));
  std::size_t split = name.rfind('\\');
  std::string path = split == std::string::npos ? "" : name.substr(0, split + 1);
  if (split != std::string::npos) name.erase(0, split + 1);

  int32_t packed = kPacked.Signed(h);
  int64_t baseEnd = int64_t{kBaseSize.Get(h)} + kBaseSizeBias;
  if (level1) {
    // Level 1 may keep the name and directory in extended headers; their
    // chain starts with the size field that closes the base header.
    std::array<uint8_t, kExtendedRead> r;
    std::span<const uint8_t> area;
    constexpr auto kSizeField = static_cast<int64_t>(kExtendedSizeSize);
    if (arc.file.Seek(int64_t{arc.NextHeaderPos} + baseEnd - kSizeField) &&
        ReadExtendedArea(arc, int64_t{packed} + kSizeField, r, area)) {
      ExtendedNames names = FindExtendedNames(area);
      if (name.empty()) name = names.name;
      if (path.empty()) path = dos::AddTrailingBackslash(names.directory);
    }
  }
  entry.Name = dos::DosUpper(name);
  entry.Path = dos::DosUpper(path);
  entry.DateTime = dos::DosDateTime(kTime.Get(h));
  return StepBy(arc, entry, baseEnd + packed);
}

}  // namespace

bool ReadLzhEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  if (!SeekNextHeader(arc)) return false;
  std::array<uint8_t, kBaseRead> h;
  if (!arc.file.ReadExact(h)) return false;
  auto id = std::span<const uint8_t>(h).subspan(kMethodId, kMethodIdLength);
  if (!MethodPasses(id)) return false;
  entry.EntryCode = EntryCodeOf(static_cast<char>(id[2]), static_cast<char>(id[3]));
  entry.OrigSize = kUnpacked.Signed(h);
  entry.PackedSize = kPacked.Signed(h);
  entry.Attr = kAttr.Get(h);
  return kLevel.Get(h) == 2 ? ReadLevel2(arc, h, entry) : ReadLevel01(arc, h, entry);
}

}  // namespace qel
