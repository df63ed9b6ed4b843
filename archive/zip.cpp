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
  std::string name;
  if (!ReadField(arc, nameLength, name)) return false;
  SplitStoredName(name, entry);
  return ReadField(arc, extraLength, entry.ExtraField);
}

// What a local header and a central entry alike give the entry; a template,
// so that the fields' places are constants in each.
template <const MemberFields& fields, uint8_t codeBase>
void TakeMemberFields(std::span<const uint8_t> h, ArcEntry& entry) {
  entry.OrigSize = fields.unpacked.Signed(h);
  entry.PackedSize = fields.packed.Signed(h);
  entry.EntryCode = static_cast<uint8_t>(fields.method.Get(h) + codeBase);
  entry.DateTime = dos::DosDateTime::FromParts(fields.date.Get(h), fields.time.Get(h));
}

bool ReadLocalHeader(ArcState& arc, std::span<uint8_t> h, ArcEntry& entry) {
  if (!arc.file.ReadExact(h.subspan(kSignatureSize, kLocalRest))) return false;
  uint16_t n = kLocal.nameLength.Get(h), m = kLocal.extraLength.Get(h);
  if (!StepBy(arc, entry, int64_t{kLocalSize} + n + m + kLocal.packed.Signed(h))) return false;
  if (!ReadNameAndExtra(arc, n, m, entry)) return false;
  TakeMemberFields<kLocal, kZipLocalCode>(h, entry);
  return true;
}

bool ReadCentralEntry(ArcState& arc, std::span<uint8_t> h, ArcEntry& entry) {
  if (!arc.file.ReadExact(h.subspan(kSignatureSize, kCentralRest))) return false;
  uint16_t n = kCentral.nameLength.Get(h), m = kCentral.extraLength.Get(h),
           c = kCentralCommentLength.Get(h);
  if (!StepBy(arc, entry, int64_t{kCentralSize} + n + m + c)) return false;
  if (!ReadNameAndExtra(arc, n, m, entry) || !ReadField(arc, c, entry.Comment)) return false;
  TakeMemberFields<kCentral, kZipCentralCode>(h, entry);
  entry.Attr = static_cast<uint8_t>(kCentralExternal.Get(h));
  if (entry.Attr & kVolumeLabelBit) entry.EntryCode = kZipVolumeLabelCode;
  return true;
}

bool ReadEndRecord(ArcState& arc, std::span<uint8_t> h, ArcEntry& entry) {
  if (!arc.file.ReadExact(h.subspan(kSignatureSize, kEndRest))) return false;
  uint16_t c = kEndCommentLength.Get(h);
  if (!StepBy(arc, entry, int64_t{kEndSize} + c)) return false;
  if (!ReadField(arc, c, entry.Comment)) return false;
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
