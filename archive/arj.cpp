// ARJ: the main archive header, then one header per file, each followed by
// its packed data; a header whose basic size is 0 ends the archive.
#include <array>
#include <string>

#include "archive/arc_names.h"
#include "archive/arc_state.h"
#include "archive/layout/arj_layout.h"
#include "platform/paths.h"

namespace qel {

namespace {

using namespace layout::arj;

// The id, the basic header size and a first header of 30 bytes.
constexpr std::size_t kFixedRead = kFirstHeaderAt + kShortFirstHeader;
constexpr int64_t kIdSizeFields = kFirstHeaderAt;
constexpr std::size_t kTextMax = 255;

// A NUL-terminated text read byte by byte, its first 255 characters kept.
bool ReadZeroTerminated(ArcState& arc, std::string& text) {
  std::array<char, kTextMax> kept;
  std::size_t length = 0;
  for (;;) {
    int c = arc.file.ReadByte();
    if (c < 0) return false;
    if (c == 0) break;
    if (length < kTextMax) kept[length++] = static_cast<char>(c);
  }
  text.assign(kept.data(), length);
  return true;
}

// Early archives have a first header of 30 bytes and may keep four extra
// bytes after it; later ones say how long the first header is.
bool SkipToName(ArcState& arc, std::span<const uint8_t> first) {
  uint8_t firstHeader = kFirstHeaderSize.Get(first);
  if (firstHeader > kShortFirstHeader) return SkipBytes(arc, firstHeader - kShortFirstHeader);
  if (kFlags.Get(first) & kFlagVolume) return SkipBytes(arc, kVolumeExtraBytes);
  return true;
}

// Steps over the header CRC and the chain of extended headers (each followed
// by its CRC and the next size); the bytes they take after the basic header.
bool SkipExtendedHeaders(ArcState& arc, int64_t& length) {
  std::array<uint8_t, kExtendedSizeSize> size;
  constexpr Le16 kSize{0};
  if (!SkipBytes(arc, kCrcSize) || !arc.file.ReadExact(size)) return false;
  length = kCrcSize + kExtendedSizeSize;
  for (uint16_t e = kSize.Get(size); e != 0; e = kSize.Get(size)) {
    if (!SkipBytes(arc, e + kCrcSize) || !arc.file.ReadExact(size)) return false;
    length += e + kCrcSize + kExtendedSizeSize;
  }
  return true;
}

uint8_t EntryCodeOf(std::span<const uint8_t> first) {
  uint8_t code = static_cast<uint8_t>(kMethod.Get(first) + kArjFileCode);
  if (kFlags.Get(first) & kFlagBackup) code = kArjBackupCode;
  if (kFileType.Get(first) == kTypeMain) code = kArjMainHeaderCode;
  if (kFileType.Get(first) == kTypeLabel) code = kArjVolumeLabelCode;
  return code;
}

}  // namespace

bool ReadArjEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  if (!SeekNextHeader(arc)) return false;
  std::array<uint8_t, kFixedRead> h;
  if (!arc.file.ReadExact(h) || kId.Get(h) != kHeaderId) return false;
  uint16_t basicSize = kBasicSize.Get(h);
  if (basicSize == 0) return false;  // the end of the archive
  auto first = std::span<const uint8_t>(h).subspan(kFirstHeaderAt);
  // A main header has no sizes, nor (as the reader takes it) an old-style
  // secured file.
  bool noSizes = kFileType.Get(first) == kTypeMain || (kFlags.Get(first) & kFlagOldSecured);
  int32_t packed = noSizes ? 0 : kPacked.Signed(first);
  int32_t unpacked = noSizes ? 0 : kOriginal.Signed(first);

  std::string name, comment;
  if (!SkipToName(arc, first) || !ReadZeroTerminated(arc, name) ||
      !ReadZeroTerminated(arc, comment))
    return false;
  name = dos::DosUpper(name);
  ReplaceChar(name, '/', '\\');
  entry.Name = FileNamePart(name);
  entry.Path = DirectoryPart(name);
  entry.Comment = comment;

  // The CRC follows the basic header wherever the texts ended.
  int64_t extended = 0;
  if (!arc.file.Seek(int64_t{arc.NextHeaderPos} + kIdSizeFields + basicSize) ||
      !SkipExtendedHeaders(arc, extended))
    return false;
  if (!StepBy(arc, entry, kIdSizeFields + basicSize + extended + packed)) return false;
  entry.OrigSize = unpacked;
  entry.PackedSize = packed;
  entry.EntryCode = EntryCodeOf(first);
  entry.DateTime = dos::DosDateTime(kTime.Get(first));
  entry.Attr = static_cast<uint8_t>(kAccessMode.Get(first));
  entry.FileType = kFileType.Get(first);
  return true;
}

}  // namespace qel
