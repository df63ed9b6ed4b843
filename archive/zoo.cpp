// ZOO: an archive header pointing to a chain of directory entries; the entry
// whose next pointer is 0 ends the chain and is not reported.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "archive/arc_state.h"
#include "platform/paths.h"

namespace qel {

namespace {

constexpr std::size_t kArchiveHeaderRead = 34;
constexpr std::size_t kArchiveTag = 20;
constexpr std::size_t kFirstEntry = 24;

constexpr std::size_t kEntryRead = 56;
constexpr std::size_t kMethod = 5;
constexpr std::size_t kNext = 6;
constexpr std::size_t kDate = 14;
constexpr std::size_t kTime = 16;
constexpr std::size_t kUnpacked = 20;
constexpr std::size_t kPacked = 24;
constexpr std::size_t kDeleted = 30;
constexpr std::size_t kCommentPos = 32;
constexpr std::size_t kCommentLength = 36;
constexpr std::size_t kShortName = 38;
constexpr std::size_t kShortNameField = 13;
constexpr std::size_t kVariableLength = 51;

constexpr uint16_t kUnknownSystem = 4095;
constexpr uint16_t kLastSlashSystem = 2;  // MS-DOS, Unix and portable keep the final '/'
constexpr std::size_t kCommentMax = 255;
constexpr uint8_t kCodeBase = 100;
constexpr uint8_t kDeletedCodeBase = 110;

bool HasTag(std::span<const uint8_t> b, std::size_t at) {
  return b[at] == 0xDC && b[at + 1] == 0xA7 && b[at + 2] == 0xC4 && b[at + 3] == 0xFD;
}

// The long name and directory of newer entries; a part shorter on disk than
// announced leaves the short name alone.
bool ReadVariablePart(ArcState& arc, int16_t length, ArcEntry& entry) {
  if (length <= 0) return true;
  std::vector<uint8_t> v(static_cast<std::size_t>(length) + 2, 0);
  int64_t got = arc.file.Read(std::span(v).first(static_cast<std::size_t>(length)));
  if (got < 0) return false;
  if (got < length) return true;
  std::size_t size = static_cast<std::size_t>(length);
  std::size_t n = v[0], d = v[1];
  if (n == 0 && d == 0) return true;
  uint16_t system = n + d + 2 < size ? Le16(v, n + d + 2) : kUnknownSystem;
  auto text = [&](std::size_t from, std::size_t count) {
    from = std::min(from, size);
    return std::string(TextOf(std::span(v).subspan(from, std::min(count, size - from))));
  };
  if (n > 0) entry.Name = dos::DosUpper(text(2, n - 1));
  if (d > 0) {
    std::string path = text(2 + n, d - 1);
    if (system <= kLastSlashSystem && !path.empty() && path.back() != '/') path += '/';
    entry.Path = dos::DosUpper(path);
  }
  return true;
}

bool ReadComment(ArcState& arc, int32_t position, uint16_t length, ArcEntry& entry) {
  if (position == 0) return true;
  if (!arc.file.Seek(position)) return false;
  std::string comment;
  for (std::size_t i = 0; i < std::min<std::size_t>(length, kCommentMax); ++i) {
    int c = arc.file.ReadByte();
    if (c < 0) return false;
    comment += static_cast<char>(c);
  }
  entry.Comment = comment;
  return true;
}

}  // namespace

bool ReadZooEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  if (arc.nextHeaderPos == 0) {
    std::array<uint8_t, kArchiveHeaderRead> a;
    if (!arc.file.ReadExact(a) || !HasTag(a, kArchiveTag)) return false;
    arc.nextHeaderPos = Le32(a, kFirstEntry);
  }
  std::array<uint8_t, kEntryRead> h;
  if (!SeekNextHeader(arc) || !arc.file.ReadExact(h) || !HasTag(h, 0)) return false;
  int32_t next = Le32(h, kNext);
  // 0 ends the chain; a pointer back (or to itself) would never end it.
  if (next == 0 || !StepBy(arc, entry, int64_t{next} - arc.nextHeaderPos)) return false;

  uint8_t method = h[kMethod];
  entry.EntryCode =
      static_cast<uint8_t>(method + (h[kDeleted] == 1 ? kDeletedCodeBase : kCodeBase));
  entry.Name = dos::DosUpper(BeforeNul(std::span(h).subspan(kShortName, kShortNameField)));
  entry.DateTime = dos::DosDateTime::FromParts(Le16(h, kDate), Le16(h, kTime));
  entry.OrigSize = Le32(h, kUnpacked);
  entry.PackedSize = Le32(h, kPacked);
  if (!ReadVariablePart(arc, static_cast<int16_t>(Le16(h, kVariableLength)), entry)) return false;
  return ReadComment(arc, Le32(h, kCommentPos), Le16(h, kCommentLength), entry);
}

}  // namespace qel
