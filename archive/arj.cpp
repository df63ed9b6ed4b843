// ARJ: the main archive header, then one header per file, each followed by
// its packed data; a header whose basic size is 0 ends the archive.
#include <array>
#include <string>

#include "archive/arc_names.h"
#include "archive/arc_state.h"
#include "platform/paths.h"

namespace qel {

namespace {

constexpr std::size_t kFixedRead = 34;  // id, basic size and a first header of 30 bytes
constexpr std::size_t kBasicSize = 2;
constexpr std::size_t kFirstHeaderSize = 4;
constexpr std::size_t kFlags = 8;
constexpr std::size_t kMethod = 9;
constexpr std::size_t kFileType = 10;
constexpr std::size_t kDateTime = 12;
constexpr std::size_t kPacked = 16;
constexpr std::size_t kUnpacked = 20;
constexpr std::size_t kAccessMode = 30;

constexpr uint8_t kShortFirstHeader = 30;
constexpr uint32_t kExtraBytes = 4;
constexpr int64_t kIdSizeFields = 4;  // header id and basic header size
constexpr int64_t kCrcSize = 4;
constexpr int64_t kExtSizeField = 2;
constexpr std::size_t kTextMax = 255;

constexpr uint8_t kFlagNoSizes = 0x02;
constexpr uint8_t kFlagExtraBytes = 0x04;
constexpr uint8_t kFlagBackup = 0x20;
constexpr uint8_t kTypeMainHeader = 2;
constexpr uint8_t kTypeVolumeLabel = 4;

constexpr uint8_t kCodeBase = 160;
constexpr uint8_t kBackupCode = 167;
constexpr uint8_t kVolumeLabelCode = 168;
constexpr uint8_t kMainHeaderCode = 169;

// A NUL-terminated text read byte by byte, its first 255 characters kept.
bool ReadZeroTerminated(ArcState& arc, std::string& text) {
  text.clear();
  for (;;) {
    int c = arc.file.ReadByte();
    if (c < 0) return false;
    if (c == 0) return true;
    if (text.size() < kTextMax) text += static_cast<char>(c);
  }
}

// Early archives have a first header of 30 bytes and mark four extra bytes by
// a flag; later ones say how long the first header is.
bool SkipToName(ArcState& arc, std::span<const uint8_t> h) {
  uint8_t firstHeader = h[kFirstHeaderSize];
  if (firstHeader > kShortFirstHeader) return SkipBytes(arc, firstHeader - kShortFirstHeader);
  if (h[kFlags] & kFlagExtraBytes) return SkipBytes(arc, kExtraBytes);
  return true;
}

// Steps over the header CRC and the chain of extended headers (each followed
// by its CRC and the next size); the bytes they take after the basic header.
bool SkipExtendedHeaders(ArcState& arc, int64_t& length) {
  std::array<uint8_t, kExtSizeField> size;
  if (!SkipBytes(arc, kCrcSize) || !arc.file.ReadExact(size)) return false;
  length = kCrcSize + kExtSizeField;
  for (uint16_t e = Le16(size, 0); e != 0; e = Le16(size, 0)) {
    if (!SkipBytes(arc, e + kCrcSize) || !arc.file.ReadExact(size)) return false;
    length += e + kCrcSize + kExtSizeField;
  }
  return true;
}

uint8_t EntryCodeOf(std::span<const uint8_t> h) {
  uint8_t code = static_cast<uint8_t>(h[kMethod] + kCodeBase);
  if (h[kFlags] & kFlagBackup) code = kBackupCode;
  if (h[kFileType] == kTypeMainHeader) code = kMainHeaderCode;
  if (h[kFileType] == kTypeVolumeLabel) code = kVolumeLabelCode;
  return code;
}

}  // namespace

bool ReadArjEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  if (!SeekNextHeader(arc)) return false;
  std::array<uint8_t, kFixedRead> h;
  if (!arc.file.ReadExact(h) || h[0] != 0x60 || h[1] != 0xEA) return false;
  uint16_t basicSize = Le16(h, kBasicSize);
  if (basicSize == 0) return false;  // the end of the archive
  bool noSizes = h[kFileType] == kTypeMainHeader || (h[kFlags] & kFlagNoSizes);
  int32_t packed = noSizes ? 0 : Le32(h, kPacked);
  int32_t unpacked = noSizes ? 0 : Le32(h, kUnpacked);

  std::string name, comment;
  if (!SkipToName(arc, h) || !ReadZeroTerminated(arc, name) || !ReadZeroTerminated(arc, comment))
    return false;
  name = dos::DosUpper(name);
  ReplaceChar(name, '/', '\\');
  entry.Name = FileNamePart(name);
  entry.Path = DirectoryPart(name);
  entry.Comment = comment;

  // The CRC follows the basic header wherever the texts ended.
  int64_t extended = 0;
  if (!arc.file.Seek(int64_t{arc.nextHeaderPos} + kIdSizeFields + basicSize) ||
      !SkipExtendedHeaders(arc, extended))
    return false;
  if (!StepBy(arc, entry, kIdSizeFields + basicSize + extended + packed)) return false;
  entry.OrigSize = unpacked;
  entry.PackedSize = packed;
  entry.EntryCode = EntryCodeOf(h);
  entry.DateTime = dos::DosDateTime(Le32u(h, kDateTime));
  entry.Attr = h[kAccessMode];
  entry.FileType = h[kFileType];
  return true;
}

}  // namespace qel
