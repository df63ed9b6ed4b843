#include "archivers/zip/zip_format.h"

#include <algorithm>

namespace qel::archivers::zip {
namespace {

uint32_t Fit(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, kZip64Mark));
}

void PutMemberFields(std::span<uint8_t> b, const MemberFields& fields, const CentralRecord& record,
                     bool zip64Sizes, std::size_t extraLength) {
  fields.needed.Put(b, record.needed);
  fields.flags.Put(b, record.flags);
  fields.method.Put(b, record.method);
  fields.time.Put(b, record.time);
  fields.date.Put(b, record.date);
  fields.crc.Put(b, record.crc);
  fields.packed.Put(b, zip64Sizes ? kZip64Mark : Fit(record.packed));
  fields.unpacked.Put(b, zip64Sizes ? kZip64Mark : Fit(record.size));
  fields.nameLength.Put(b, static_cast<uint16_t>(record.name.size()));
  fields.extraLength.Put(b, static_cast<uint16_t>(extraLength));
}

// The ZIP64 extra field holding `values` in their order.
std::vector<uint8_t> Zip64Field(const std::vector<uint64_t>& values) {
  std::vector<uint8_t> field(kExtraHeaderSize + 8 * values.size());
  layout::Le16{0}.Put(field, kZip64Extra);
  layout::Le16{2}.Put(field, static_cast<uint16_t>(8 * values.size()));
  std::size_t at = kExtraHeaderSize;
  for (uint64_t value : values) {
    layout::Le64{at}.Put(field, value);
    at += 8;
  }
  return field;
}

}  // namespace

bool LocalNeedsZip64(const CentralRecord& record) {
  return record.size >= kZip64Mark || record.packed >= kZip64Mark;
}

bool CentralNeedsZip64(const CentralRecord& record) {
  return LocalNeedsZip64(record) || record.offset >= kZip64Mark;
}

void NeedZip64(CentralRecord& record) {
  record.needed = std::max<uint16_t>(record.needed, kZip64Version);
  record.madeBy = static_cast<uint16_t>((record.madeBy & 0xFF00) |
                                        std::max<uint8_t>(record.madeBy & 0xFF, kZip64Version));
}

std::vector<uint8_t> LocalHeader(const CentralRecord& record, bool zip64) {
  zip64 = zip64 || LocalNeedsZip64(record);
  // A local ZIP64 field holds both sizes, whichever of them is large.
  std::vector<uint8_t> extra =
      zip64 ? Zip64Field({record.size, record.packed}) : std::vector<uint8_t>{};
  // Room for the name first: GCC 12 takes the insert below into a vector of
  // exactly the header's size for an overflow.
  std::vector<uint8_t> out;
  out.reserve(kLocalSize + record.name.size() + extra.size());
  out.resize(kLocalSize);
  kSignature.Put(out, kLocalSignature);
  PutMemberFields(out, kLocal, record, zip64, extra.size());
  out.insert(out.end(), record.name.begin(), record.name.end());
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

void AppendCentralEntry(std::vector<uint8_t>& out, const CentralRecord& record) {
  std::vector<uint64_t> large;
  if (record.size >= kZip64Mark) large.push_back(record.size);
  if (record.packed >= kZip64Mark) large.push_back(record.packed);
  if (record.offset >= kZip64Mark) large.push_back(record.offset);
  std::vector<uint8_t> extra = large.empty() ? std::vector<uint8_t>{} : Zip64Field(large);
  std::size_t at = out.size();
  out.resize(at + kCentralSize);
  std::span<uint8_t> entry = std::span(out).subspan(at);
  kSignature.Put(entry, kCentralSignature);
  kCentralMadeBy.Put(entry, record.madeBy);
  PutMemberFields(entry, kCentral, record, false, extra.size());
  kCentralExternal.Put(entry, record.external);
  kCentralOffset.Put(entry, Fit(record.offset));
  out.insert(out.end(), record.name.begin(), record.name.end());
  out.insert(out.end(), extra.begin(), extra.end());
}

void AppendEndRecord(std::vector<uint8_t>& out, uint16_t entries, uint64_t directorySize,
                     uint64_t directoryOffset) {
  std::size_t at = out.size();
  out.resize(at + kEndSize);
  std::span<uint8_t> end = std::span(out).subspan(at);
  kSignature.Put(end, kEndSignature);
  kEndDiskEntries.Put(end, entries);
  kEndEntries.Put(end, entries);
  kEndDirectorySize.Put(end, Fit(directorySize));
  kEndDirectoryOffset.Put(end, Fit(directoryOffset));
}

void AppendZip64End(std::vector<uint8_t>& out, uint64_t entries, uint64_t directorySize,
                    uint64_t directoryOffset) {
  std::size_t at = out.size();
  out.resize(at + kZip64EndSize + kZip64LocatorSize);
  std::span<uint8_t> record = std::span(out).subspan(at, kZip64EndSize);
  kSignature.Put(record, kZip64EndSignature);
  kZip64RecordSize.Put(record, kZip64EndSize - kZip64RecordSize.End());
  kZip64MadeBy.Put(record, kHostUnix << 8 | kZip64Version);
  kZip64Needed.Put(record, kZip64Version);
  kZip64DiskEntries.Put(record, entries);
  kZip64Entries.Put(record, entries);
  kZip64DirectorySize.Put(record, directorySize);
  kZip64DirectoryOffset.Put(record, directoryOffset);
  std::span<uint8_t> locator = std::span(out).subspan(at + kZip64EndSize);
  kSignature.Put(locator, kZip64EndLocatorSignature);
  kZip64LocatorEndOffset.Put(locator, directoryOffset + directorySize);
  kZip64LocatorDisks.Put(locator, 1);
}

}  // namespace qel::archivers::zip
