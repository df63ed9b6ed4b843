// ZIP: local file headers, then the central directory and its end record.
#include <array>

#include "archive/arc_names.h"
#include "archive/arc_state.h"
#include "platform/paths.h"

namespace qel {

namespace {

constexpr std::size_t kSignatureSize = 4;

// Local file header, after its signature (offsets from the signature).
constexpr std::size_t kLocalRest = 26;
constexpr std::size_t kLocalFixed = 30;
constexpr std::size_t kLocalMethod = 8;
constexpr std::size_t kLocalTime = 10;
constexpr std::size_t kLocalDate = 12;
constexpr std::size_t kLocalPacked = 18;
constexpr std::size_t kLocalUnpacked = 22;
constexpr std::size_t kLocalNameLength = 26;
constexpr std::size_t kLocalExtraLength = 28;

// Central-directory entry.
constexpr std::size_t kCentralRest = 42;
constexpr std::size_t kCentralFixed = 46;
constexpr std::size_t kCentralMethod = 10;
constexpr std::size_t kCentralTime = 12;
constexpr std::size_t kCentralDate = 14;
constexpr std::size_t kCentralPacked = 20;
constexpr std::size_t kCentralUnpacked = 24;
constexpr std::size_t kCentralNameLength = 28;
constexpr std::size_t kCentralExtraLength = 30;
constexpr std::size_t kCentralCommentLength = 32;
constexpr std::size_t kCentralExternalAttr = 38;

// End-of-central-directory record.
constexpr std::size_t kEndRest = 18;
constexpr std::size_t kEndFixed = 22;
constexpr std::size_t kEndCommentLength = 20;

constexpr uint8_t kVolumeLabelBit = 0x08;
constexpr uint8_t kLocalCodeBase = 50;
constexpr uint8_t kCentralCodeBase = 80;
constexpr uint8_t kVolumeLabelCode = 98;
constexpr uint8_t kEndCode = 99;

void SplitStoredName(std::string name, ArcEntry& entry) {
  ReplaceChar(name, '/', '\\');
  entry.Name = dos::DosUpper(FileNamePart(name));
  entry.Path = dos::DosUpper(dos::AddTrailingBackslash(DirectoryPart(name)));
}

// The stored name and extra field that follow a fixed header.
bool ReadNameAndExtra(ArcState& arc, uint16_t nameLength, uint16_t extraLength, ArcEntry& entry) {
  std::string name, extra;
  if (!ReadField(arc, nameLength, name)) return false;
  SplitStoredName(name, entry);
  if (!ReadField(arc, extraLength, extra)) return false;
  entry.ExtraField = extra;
  return true;
}

dos::DosDateTime StoredTime(std::span<const uint8_t> h, std::size_t date, std::size_t time) {
  return dos::DosDateTime::FromParts(Le16(h, date), Le16(h, time));
}

bool ReadLocalHeader(ArcState& arc, std::span<uint8_t> h, ArcEntry& entry) {
  if (!arc.file.ReadExact(h.subspan(kSignatureSize, kLocalRest))) return false;
  uint16_t n = Le16(h, kLocalNameLength), m = Le16(h, kLocalExtraLength);
  int32_t packed = Le32(h, kLocalPacked);
  if (!StepBy(arc, entry, int64_t{kLocalFixed} + n + m + packed)) return false;
  if (!ReadNameAndExtra(arc, n, m, entry)) return false;
  entry.OrigSize = Le32(h, kLocalUnpacked);
  entry.PackedSize = packed;
  entry.EntryCode = static_cast<uint8_t>(Le16(h, kLocalMethod) + kLocalCodeBase);
  entry.DateTime = StoredTime(h, kLocalDate, kLocalTime);
  return true;
}

bool ReadCentralEntry(ArcState& arc, std::span<uint8_t> h, ArcEntry& entry) {
  if (!arc.file.ReadExact(h.subspan(kSignatureSize, kCentralRest))) return false;
  uint16_t n = Le16(h, kCentralNameLength), m = Le16(h, kCentralExtraLength),
           c = Le16(h, kCentralCommentLength);
  if (!StepBy(arc, entry, int64_t{kCentralFixed} + n + m + c)) return false;
  if (!ReadNameAndExtra(arc, n, m, entry)) return false;
  std::string comment;
  if (!ReadField(arc, c, comment)) return false;
  entry.Comment = comment;
  uint8_t attr = h[kCentralExternalAttr];
  entry.OrigSize = Le32(h, kCentralUnpacked);
  entry.PackedSize = Le32(h, kCentralPacked);
  entry.EntryCode = (attr & kVolumeLabelBit)
                        ? kVolumeLabelCode
                        : static_cast<uint8_t>(Le16(h, kCentralMethod) + kCentralCodeBase);
  entry.DateTime = StoredTime(h, kCentralDate, kCentralTime);
  entry.Attr = attr;
  return true;
}

bool ReadEndRecord(ArcState& arc, std::span<uint8_t> h, ArcEntry& entry) {
  if (!arc.file.ReadExact(h.subspan(kSignatureSize, kEndRest))) return false;
  uint16_t c = Le16(h, kEndCommentLength);
  if (!StepBy(arc, entry, int64_t{kEndFixed} + c)) return false;
  std::string comment;
  if (!ReadField(arc, c, comment)) return false;
  entry.Comment = comment;
  entry.EntryCode = kEndCode;
  return true;
}

}  // namespace

bool ReadZipEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  SeekNextHeader(arc);  // a failed seek leaves the read below to decide
  std::array<uint8_t, kCentralFixed> h{};
  if (!arc.file.ReadExact(std::span(h).first(kSignatureSize)) || h[0] != 'P' || h[1] != 'K')
    return false;
  if (h[2] == 3 && h[3] == 4) return ReadLocalHeader(arc, h, entry);
  if (!ArcZipCentral) return false;
  if (h[2] == 1 && h[3] == 2) return ReadCentralEntry(arc, h, entry);
  if (h[2] == 5 && h[3] == 6) return ReadEndRecord(arc, h, entry);
  return false;
}

}  // namespace qel
