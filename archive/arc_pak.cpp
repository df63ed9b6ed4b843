// ARC and PAK: member headers marked 1A hex, ended by 1A 00; PAK appends
// extended records marked FE hex, ended by one of type 0.
#include <array>
#include <string>

#include "archive/arc_state.h"
#include "archive/layout/arc_layout.h"
#include "platform/paths.h"

namespace qel {

namespace {

using namespace layout::arc;

uint8_t RecordCode(uint8_t type, uint16_t value) {
  switch (type) {
    case kCommentRecord:
      return value == 0 ? kPakArchiveCommentCode : kPakFileCommentCode;
    case kPathRecord:
      return kPakPathCode;
    case kSecurityRecord:
      return kPakSecurityCode;
    case kErrorCorrectionRecord:
      return kPakErrorCorrectionCode;
    default:
      return kPakOtherRecordCode;
  }
}

bool ReadMember(ArcState& arc, std::span<const uint8_t> h, int64_t got, ArcEntry& entry) {
  if (got < static_cast<int64_t>(kHeaderSize)) return false;
  int32_t packed = kPacked.Signed(h);
  bool old = kMethod.Get(h) == kOldMethod;
  if (!StepBy(arc, entry, static_cast<int64_t>(old ? kOldHeaderSize : kHeaderSize) + packed))
    return false;
  entry.Name = dos::DosUpper(BeforeNul(h.subspan(kName, kNameSize)));
  entry.OrigSize = old ? packed : kUnpacked.Signed(h);
  entry.PackedSize = packed;
  entry.EntryCode = old ? kArcOldMethodCode : kMethod.Get(h);
  entry.DateTime = dos::DosDateTime::FromParts(kDate.Get(h), kTime.Get(h));
  return true;
}

bool ReadRecord(ArcState& arc, ArcEntry& entry) {
  std::array<uint8_t, kRecordSize> e;
  if (!SeekNextHeader(arc) || !arc.file.ReadExact(e) || kMarker.Get(e) != kRecordMarker)
    return false;
  uint8_t type = kRecordType.Get(e);
  if (type == 0) return false;  // the end of the archive
  int32_t length = kRecordLength.Signed(e);
  if (!StepBy(arc, entry, int64_t{kRecordSize} + length)) return false;
  entry.EntryCode = RecordCode(type, kRecordValue.Get(e));
  if (length > 0 && !ReadField(arc, static_cast<uint32_t>(length), entry.Comment)) return false;
  if (entry.EntryCode == kPakSecurityCode) entry.Comment = "PAK security enveloppe";
  if (entry.EntryCode == kPakErrorCorrectionCode) entry.Comment = "PAK error correction codes";
  return true;
}

}  // namespace

bool ReadArcPakEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  SeekNextHeader(arc);  // a failed seek leaves the read below to decide
  std::array<uint8_t, kHeaderSize> h{};
  int64_t got = arc.file.Read(h);
  uint8_t marker = kMarker.Get(h);
  if (got <= 0 || (marker != kMemberMarker && marker != kRecordMarker)) return false;
  if (marker == kMemberMarker && kMethod.Get(h) != 0) return ReadMember(arc, h, got, entry);
  if (marker == kMemberMarker) {
    // Past the end marker 1A 00 to the extended records, if any.
    int64_t past = int64_t{arc.NextHeaderPos} + int64_t{kEndMarkerSize};
    if (past > INT32_MAX) return false;
    arc.NextHeaderPos = static_cast<int32_t>(past);
  }
  return ReadRecord(arc, entry);
}

}  // namespace qel
