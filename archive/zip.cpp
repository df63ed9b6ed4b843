// ZIP: local file headers, then the central directory and its end record.
#include <array>

#include "archive/arc_names.h"
#include "archive/arc_state.h"
#include "archive/layout/zip_layout.h"
#include "platform/paths.h"

namespace qel {

namespace {

using namespace layout::zip;

constexpr std::size_t kLocalRest = kLocalSize - kSignatureSize;
constexpr std::size_t kCentralRest = kCentralSize - kSignatureSize;
constexpr std::size_t kEndRest = kEndSize - kSignatureSize;

constexpr uint8_t kVolumeLabelBit = 0x08;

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

dos::DosDateTime StoredTime(std::span<const uint8_t> h, Le16 date, Le16 time) {
  return dos::DosDateTime::FromParts(date.Get(h), time.Get(h));
}

bool ReadLocalHeader(ArcState& arc, std::span<uint8_t> h, ArcEntry& entry) {
  if (!arc.file.ReadExact(h.subspan(kSignatureSize, kLocalRest))) return false;
  uint16_t n = kLocalNameLength.Get(h), m = kLocalExtraLength.Get(h);
  int32_t packed = kLocalPacked.Signed(h);
  if (!StepBy(arc, entry, int64_t{kLocalSize} + n + m + packed)) return false;
  if (!ReadNameAndExtra(arc, n, m, entry)) return false;
  entry.OrigSize = kLocalUnpacked.Signed(h);
  entry.PackedSize = packed;
  entry.EntryCode = static_cast<uint8_t>(kLocalMethod.Get(h) + kZipLocalCode);
  entry.DateTime = StoredTime(h, kLocalDate, kLocalTime);
  return true;
}

bool ReadCentralEntry(ArcState& arc, std::span<uint8_t> h, ArcEntry& entry) {
  if (!arc.file.ReadExact(h.subspan(kSignatureSize, kCentralRest))) return false;
  uint16_t n = kCentralNameLength.Get(h), m = kCentralExtraLength.Get(h),
           c = kCentralCommentLength.Get(h);
  if (!StepBy(arc, entry, int64_t{kCentralSize} + n + m + c)) return false;
  if (!ReadNameAndExtra(arc, n, m, entry)) return false;
  std::string comment;
  if (!ReadField(arc, c, comment)) return false;
  entry.Comment = comment;
  auto attr = static_cast<uint8_t>(kCentralExternal.Get(h));
  entry.OrigSize = kCentralUnpacked.Signed(h);
  entry.PackedSize = kCentralPacked.Signed(h);
  entry.EntryCode = (attr & kVolumeLabelBit)
                        ? kZipVolumeLabelCode
                        : static_cast<uint8_t>(kCentralMethod.Get(h) + kZipCentralCode);
  entry.DateTime = StoredTime(h, kCentralDate, kCentralTime);
  entry.Attr = attr;
  return true;
}

bool ReadEndRecord(ArcState& arc, std::span<uint8_t> h, ArcEntry& entry) {
  if (!arc.file.ReadExact(h.subspan(kSignatureSize, kEndRest))) return false;
  uint16_t c = kEndCommentLength.Get(h);
  if (!StepBy(arc, entry, int64_t{kEndSize} + c)) return false;
  std::string comment;
  if (!ReadField(arc, c, comment)) return false;
  entry.Comment = comment;
  entry.EntryCode = kZipEndCode;
  return true;
}

}  // namespace

bool ReadZipEntry(ArcState& arc, ArcEntry& entry) {
  entry = ArcEntry{};
  SeekNextHeader(arc);  // a failed seek leaves the read below to decide
  std::array<uint8_t, kCentralSize> h{};
  if (!arc.file.ReadExact(std::span(h).first(kSignatureSize))) return false;
  uint32_t signature = kSignature.Get(h);
  if (signature == kLocalSignature) return ReadLocalHeader(arc, h, entry);
  if (!ArcZipCentral) return false;
  if (signature == kCentralSignature) return ReadCentralEntry(arc, h, entry);
  if (signature == kEndSignature) return ReadEndRecord(arc, h, entry);
  return false;
}

}  // namespace qel
