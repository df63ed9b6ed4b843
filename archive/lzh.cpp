// LZH: member headers of levels 0 to 3, each followed by its packed data; a
// zero byte or the end of the file closes the archive. PMarc's -pm?- members
// share the layout.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "archive/arc_names.h"
#include "archive/arc_state.h"
#include "archive/layout/lzh_layout.h"
#include "platform/paths.h"

namespace qel {

namespace {

using namespace layout::lzh;

constexpr std::size_t kBaseRead = kName;  // all but the name of a level 0 or 1 header
constexpr std::size_t kStoredNameMax = 79;
constexpr std::size_t kExtendedRead = 255;
constexpr std::size_t kDetailsRead = 65535;  // of a header's extended headers, for people
constexpr char kLinkMark = '|';              // a link is stored as "name|target"

bool IsMethod(std::span<const uint8_t> id, std::string_view method) { return TextOf(id) == method; }

uint8_t EntryCodeOf(char kind, char version) {
  if ((kind != 'h' && kind != 'z') || version < '0' || version > '5') return kLzhOtherCode;
  return (kind == 'h' ? kLzhLhCodes : kLzhLzCodes)[static_cast<std::size_t>(version - '0')];
}

bool MethodPasses(std::span<const uint8_t> id) {
  bool pmarc = id[0] == '-' && id[1] == 'p' && id[2] == 'm' && id[4] == '-';
  return pmarc ||
         (((id[0] == '-' && id[1] == 'l') || id[4] == '-') && (id[2] == 'h' || id[2] == 'z'));
}

// The methods our LHA.EXE unpacks into files: what the free-space check counts.
bool IsUnpackedMethod(std::span<const uint8_t> id) {
  std::string_view m = TextOf(id);
  if (m.size() != 5 || m[0] != '-' || m[4] != '-') return false;
  if (m[1] == 'l' && m[2] == 'h') return m[3] >= '0' && m[3] <= '7';
  if (m[1] == 'l' && m[2] == 'z') return m[3] == 's' || m[3] == '4' || m[3] == '5';
  return m[1] == 'p' && m[2] == 'm' && m[3] >= '0' && m[3] <= '2';
}

// `stored`: the name with its directory, where LHa for UNIX splits a link's
// "name|target" at its last separator, which may lie in the target.
void TakeKind(std::span<const uint8_t> id, std::string_view stored, ArcEntry& entry) {
  if (IsMethod(id, "-lhd-")) {
    bool link = stored.find(kLinkMark) != std::string_view::npos;
    entry.Kind = link ? ArcMemberKind::kLink : ArcMemberKind::kDirectory;
    return;
  }
  entry.Kind = ArcMemberKind::kFile;
  entry.Space = IsUnpackedMethod(id) ? ArcSpace::kItsSize : ArcSpace::kNothing;
}

struct ExtendedNames {
  std::string name;
  std::string directory;  // as stored, FF between the parts
  bool hasName = false;
  bool hasDirectory = false;
};

// Extended headers are told apart by their type byte, not their place:
// writers put a CRC header (type 0) before the name. Level 3 counts their
// sizes in 32 bits, the others in 16.
ExtendedNames FindExtendedNames(std::span<const uint8_t> r, bool level3) {
  ExtendedNames found;
  std::size_t fixed = level3 ? kLevel3ExtendedFixed : kExtendedFixed;
  std::size_t at = 0;
  while (at + fixed <= r.size()) {
    auto header = r.subspan(at);
    uint32_t size = level3 ? kLevel3ExtendedSize.Get(header) : kExtendedSize.Get(header);
    if (size < fixed) break;  // 0 ends the chain; smaller sizes are damage
    std::size_t end = std::min<std::size_t>(size, header.size());
    std::string data(TextOf(header.subspan(fixed, end - fixed)));
    uint8_t type = header[fixed - 1];  // right after the size
    if (type == kExtName && !found.hasName) {
      found.name = data;
      found.hasName = true;
    } else if (type == kExtDirectory && !found.hasDirectory) {
      found.directory = data;
      found.hasDirectory = true;
    }
    if (size > r.size() - at) break;
    at += size;
  }
  return found;
}

std::string WithBackslashes(std::string directory) {
  ReplaceChar(directory, static_cast<char>(kDirectorySeparator), '\\');
  return directory;
}

// Up to `room.size()` bytes of the extended headers, no further than
// `limit`: what was read, or none on a read error.
std::optional<std::span<const uint8_t>> ReadExtendedArea(ArcState& arc, int64_t limit,
                                                         std::span<uint8_t> room) {
  room = room.first(
      static_cast<std::size_t>(std::clamp<int64_t>(limit, 0, static_cast<int64_t>(room.size()))));
  int64_t got = arc.file.Read(room);
  if (got < 0) return std::nullopt;
  return room.first(static_cast<std::size_t>(got));
}

// Levels 2 and 3: the name and directory in extended headers, the time in
// seconds since 1970. Level 3 puts a 32-bit total size after the OS id.
bool ReadLevel23(ArcState& arc, std::span<const uint8_t> h, ArcEntry& entry) {
  bool level3 = kLevel.Get(h) == 3;
  int64_t total = kTotalSize.Get(h);
  std::size_t fixed = kLevel2Size;
  // To the extended headers, past the CRC and the OS id; a header cut short
  // here reads none.
  SkipBytes(arc, kLevel2Size - kBaseRead);
  if (level3) {
    std::array<uint8_t, 4> size{};
    if (!arc.file.ReadExact(size)) return false;
    total = Le32{0}.Get(size);
    fixed = kLevel3Size;
  }
  std::array<uint8_t, kExtendedRead> room;
  auto area = ReadExtendedArea(arc, total - static_cast<int64_t>(fixed), room);
  if (!area) return false;
  ExtendedNames names = FindExtendedNames(*area, level3);
  entry.Name = names.name;
  entry.Path = WithBackslashes(std::move(names.directory));
  entry.DateTime = DosTimeFromUnix(arc.options.Zone, kTime.Signed(h));
  TakeKind(std::span<const uint8_t>(h).subspan(kMethodId, kMethodIdLength), entry.Path + names.name,
           entry);
  return StepBy(arc, entry, total + kPacked.Get(h));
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

  uint32_t packed = kPacked.Get(h);
  int64_t baseEnd = int64_t{kBaseSize.Get(h)} + kBaseSizeBias;
  if (level1) {
    // Level 1 may keep the name and directory in extended headers; their
    // chain starts with the size field that closes the base header.
    std::array<uint8_t, kExtendedRead> room;
    constexpr auto kSizeField = static_cast<int64_t>(kExtendedSizeSize);
    std::optional<std::span<const uint8_t>> area;
    if (arc.file.Seek(int64_t{arc.NextHeaderPos} + baseEnd - kSizeField))
      area = ReadExtendedArea(arc, int64_t{packed} + kSizeField, room);
    if (area) {
      ExtendedNames names = FindExtendedNames(*area, false);
      if (name.empty()) name = names.name;
      if (path.empty()) path = dos::AddTrailingBackslash(WithBackslashes(names.directory));
    }
  }
  TakeKind(std::span<const uint8_t>(h).subspan(kMethodId, kMethodIdLength), path + name, entry);
  entry.Name = dos::DosUpper(name);
  entry.Path = dos::DosUpper(path);
  entry.DateTime = dos::DosDateTime(kTime.Get(h));
  return StepBy(arc, entry, baseEnd + packed);
}

bool ReadLzhEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  if (!SeekNextHeader(arc)) return false;
  std::array<uint8_t, kBaseRead> h{};
  int64_t got = arc.file.Read(h);
  if (got < 0) return false;
  auto id = std::span<const uint8_t>(h).subspan(kMethodId, kMethodIdLength);
  if (got < static_cast<int64_t>(kBaseRead) || !MethodPasses(id)) {
    // The end: a zero byte after the last member, or the end of the file.
    if ((got == 0 && AtEndOfFile(arc)) || (got > 0 && h[0] == 0)) return EndOfArchive(arc);
    return false;
  }
  entry.EntryCode = EntryCodeOf(static_cast<char>(id[2]), static_cast<char>(id[3]));
  entry.OrigSize = kUnpacked.Get(h);
  entry.PackedSize = kPacked.Get(h);
  entry.Attr = kAttr.Get(h);
  uint8_t level = kLevel.Get(h);
  return level == 2 || level == 3 ? ReadLevel23(arc, h, entry) : ReadLevel01(arc, h, entry);
}

// The name as stored, whole: directory and name, '/' between the parts.
// Unix writers keep their own characters; the others code page 437.
std::string StoredName(std::string directory, const std::string& name, bool unix) {
  std::replace(directory.begin(), directory.end(), static_cast<char>(kDirectorySeparator), '/');
  if (!directory.empty() && directory.back() != '/') directory += '/';
  std::string whole = directory + name;
  return unix ? HostNameGuessed(whole) : HostName(whole, false);
}

// Levels 2 and 3 keep name and directory apart; levels 0 and 1 hold both
// in one name, of which the reader keeps 79 characters.
std::vector<ArcKeptName> KeptNames(std::string_view relativePath) {
  std::vector<ArcKeptName> names{KeptSplit(relativePath)};
  ArcKeptName base = KeptSplit(relativePath, kStoredNameMax);
  if (!(base == names.front())) names.push_back(base);
  return names;
}

ArcEntryDetails LzhDetails(ArcState& arc, const ArcEntry& entry) {
  ArcEntryDetails details;
  std::array<uint8_t, kLevel3Size> h{};
  if (!ReadAt(arc, entry.HeaderPos, std::span(h).first(kLevel2Size))) return details;
  details.method = std::string(TextOf(std::span(h).subspan(kMethodId, kMethodIdLength)));
  details.crcBits = 16;
  uint8_t level = kLevel.Get(h);
  std::vector<uint8_t> room(kDetailsRead);
  std::optional<std::span<const uint8_t>> area;
  if (level == 2 || level == 3) {
    details.crc = kDataCrc.Get(h);
    details.unixTime = kTime.Signed(h);
    bool level3 = level == 3;
    if (level3 && !ReadAt(arc, entry.HeaderPos, h)) return details;
    int64_t total = level3 ? kLevel3TotalSize.Get(h) : kTotalSize.Get(h);
    std::size_t fixed = level3 ? kLevel3Size : kLevel2Size;
    if (arc.file.Seek(entry.HeaderPos + static_cast<int64_t>(fixed)))
      area = ReadExtendedArea(arc, total - static_cast<int64_t>(fixed), room);
    if (!area) return details;
    ExtendedNames names = FindExtendedNames(*area, level3);
    details.name = StoredName(names.directory, names.name, kOsId.Get(h) == kOsUnix);
    return details;
  }
  std::size_t nameLength = kNameLength.Get(h);
  std::vector<uint8_t> name(nameLength + kNameCrcSize + 1);
  int64_t got = -1;
  if (arc.file.Seek(entry.HeaderPos + static_cast<int64_t>(kName))) got = arc.file.Read(name);
  if (got < static_cast<int64_t>(nameLength + kNameCrcSize)) return details;
  details.crc = Le16{nameLength}.Get(name);
  // The OS id follows the CRC in level 1, and in a level-0 header that
  // has an extension.
  bool hasOs = kBaseSize.Get(h) + kBaseSizeBias > kName + nameLength + kNameCrcSize;
  bool unix = hasOs && got > static_cast<int64_t>(nameLength + kNameCrcSize) &&
              name[nameLength + kNameCrcSize] == kOsUnix;
  std::string stored(TextOf(std::span(name).first(nameLength)));
  std::string directory;
  if (level == 1) {
    int64_t baseEnd = entry.HeaderPos + int64_t{kBaseSize.Get(h)} + kBaseSizeBias;
    constexpr auto kSizeField = static_cast<int64_t>(kExtendedSizeSize);
    if (arc.file.Seek(baseEnd - kSizeField))
      area = ReadExtendedArea(arc, entry.PackedSize + kSizeField, room);
    if (area) {
      ExtendedNames names = FindExtendedNames(*area, false);
      if (names.hasName) stored = names.name;
      directory = names.directory;
    }
  }
  details.name = StoredName(directory, stored, unix);  // its backslashes become '/' too
  return details;
}

}  // namespace

const ArcFormatReader kLzhReader{ReadLzhEntry, LzhDetails, KeptNames};

}  // namespace qel
