// ARC and PAK: member headers marked 1A hex, ended by 1A 00; PAK appends
// extended records marked FE hex, ended by one of type 0.
#include <array>
#include <string>

#include "archive/arc_state.h"
#include "platform/paths.h"

namespace qel {

namespace {

constexpr std::size_t kHeaderRead = 29;
constexpr std::size_t kMethod = 1;
constexpr std::size_t kName = 2;
constexpr std::size_t kNameField = 13;
constexpr std::size_t kPacked = 15;
constexpr std::size_t kDate = 19;
constexpr std::size_t kTime = 21;
constexpr std::size_t kUnpacked = 25;
constexpr int64_t kFullHeader = 29;
constexpr int64_t kOldHeader = 25;  // method 1 has no unpacked-size field
constexpr uint8_t kOldMethod = 1;
constexpr uint8_t kOldMethodCode = 2;

constexpr uint8_t kMemberMark = 0x1A;
constexpr uint8_t kRecordMark = 0xFE;
constexpr int64_t kEndMarkerSize = 2;

// PAK extended record.
constexpr std::size_t kRecordRead = 8;
constexpr std::size_t kRecordType = 1;
constexpr std::size_t kRecordValue = 2;
constexpr std::size_t kRecordLength = 4;
constexpr uint8_t kCommentType = 1;
constexpr uint8_t kArchiveCommentCode = 45;
constexpr uint8_t kFileCommentCode = 46;
constexpr uint8_t kPathCode = 47;
constexpr uint8_t kSecurityCode = 48;
constexpr uint8_t kErrorCorrectionCode = 49;
constexpr uint8_t kOtherRecordCode = 44;  // types 5 to 255

uint8_t RecordCode(uint8_t type, uint16_t value) {
  switch (type) {
    case kCommentType:
      return value == 0 ? kArchiveCommentCode : kFileCommentCode;
    case 2:
      return kPathCode;
    case 3:
      return kSecurityCode;
    case 4:
      return kErrorCorrectionCode;
    default:
      return kOtherRecordCode;
  }
}

bool ReadMember(ArcState& arc, std::span<const uint8_t> h, int64_t got, ArcEntry& entry) {
  if (got < static_cast<int64_t>(kHeaderRead)) return false;
  int32_t packed = Le32(h, kPacked);
  bool old = h[kMethod] == kOldMethod;
  if (!StepBy(arc, entry, (old ? kOldHeader : kFullHeader) + packed)) return false;
  entry.Name = dos::DosUpper(BeforeNul(h.subspan(kName, kNameField)));
  entry.OrigSize = old ? packed : Le32(h, kUnpacked);
  entry.PackedSize = packed;
  entry.EntryCode = old ? kOldMethodCode : h[kMethod];
  entry.DateTime = dos::DosDateTime::FromParts(Le16(h, kDate), Le16(h, kTime));
  return true;
}

bool ReadRecord(ArcState& arc, ArcEntry& entry) {
  std::array<uint8_t, kRecordRead> e;
  if (!SeekNextHeader(arc) || !arc.file.ReadExact(e) || e[0] != kRecordMark) return false;
  uint8_t type = e[kRecordType];
  if (type == 0) return false;  // the end of the archive
  int32_t length = Le32(e, kRecordLength);
  if (!StepBy(arc, entry, int64_t{kRecordRead} + length)) return false;
  entry.EntryCode = RecordCode(type, Le16(e, kRecordValue));
  std::string comment;
  if (length > 0 && !ReadField(arc, static_cast<uint32_t>(length), comment)) return false;
  entry.Comment = comment;
  if (entry.EntryCode == kSecurityCode) entry.Comment = "PAK security enveloppe";
  if (entry.EntryCode == kErrorCorrectionCode) entry.Comment = "PAK error correction codes";
  return true;
}

}  // namespace

bool ReadArcPakEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  SeekNextHeader(arc);  // a failed seek leaves the read below to decide
  std::array<uint8_t, kHeaderRead> h{};
  int64_t got = arc.file.Read(h);
  if (got <= 0 || (h[0] != kMemberMark && h[0] != kRecordMark)) return false;
  if (h[0] == kMemberMark && h[kMethod] != 0) return ReadMember(arc, h, got, entry);
  if (h[0] == kMemberMark) {
    // Past the end marker 1A 00 to the extended records, if any.
    int64_t past = int64_t{arc.nextHeaderPos} + kEndMarkerSize;
    if (past > INT32_MAX) return false;
    arc.nextHeaderPos = static_cast<int32_t>(past);
  }
  return ReadRecord(arc, entry);
}

}  // namespace qel
