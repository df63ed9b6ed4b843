#include "archivers/zip/zip_format.h"

namespace qel::archivers::zip {
namespace {

void PutMemberFields(std::span<uint8_t> b, const MemberFields& fields,
                     const CentralRecord& record) {
  fields.needed.Put(b, record.needed);
  fields.flags.Put(b, record.flags);
  fields.method.Put(b, record.method);
  fields.time.Put(b, record.time);
  fields.date.Put(b, record.date);
  fields.crc.Put(b, record.crc);
  fields.packed.Put(b, record.packed);
  fields.unpacked.Put(b, record.size);
  fields.nameLength.Put(b, static_cast<uint16_t>(record.name.size()));
}

}  // namespace

std::vector<uint8_t> LocalHeader(const CentralRecord& record) {
  // Room for the name first: GCC 12 takes the insert below into a vector of
  // exactly the header's size for an overflow.
  std::vector<uint8_t> out;
  out.reserve(kLocalSize + record.name.size());
  out.resize(kLocalSize);
  kSignature.Put(out, kLocalSignature);
  PutMemberFields(out, kLocal, record);
  out.insert(out.end(), record.name.begin(), record.name.end());
  return out;
}

void AppendCentralEntry(std::vector<uint8_t>& out, const CentralRecord& record) {
  std::size_t at = out.size();
  out.resize(at + kCentralSize);
  std::span<uint8_t> entry = std::span(out).subspan(at);
  kSignature.Put(entry, kCentralSignature);
  kCentralMadeBy.Put(entry, record.madeBy);
  PutMemberFields(entry, kCentral, record);
  kCentralExternal.Put(entry, record.external);
  kCentralOffset.Put(entry, record.offset);
  out.insert(out.end(), record.name.begin(), record.name.end());
}

void AppendEndRecord(std::vector<uint8_t>& out, uint16_t entries, uint32_t directorySize,
                     uint32_t directoryOffset) {
  std::size_t at = out.size();
  out.resize(at + kEndSize);
  std::span<uint8_t> end = std::span(out).subspan(at);
  kSignature.Put(end, kEndSignature);
  kEndDiskEntries.Put(end, entries);
  kEndEntries.Put(end, entries);
  kEndDirectorySize.Put(end, directorySize);
  kEndDirectoryOffset.Put(end, directoryOffset);
}

void AppendZip64End(std::vector<uint8_t>& out, uint64_t entries, uint32_t directorySize,
                    uint32_t directoryOffset) {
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
  kZip64LocatorEndOffset.Put(locator, uint64_t{directoryOffset} + directorySize);
  kZip64LocatorDisks.Put(locator, 1);
}

}  // namespace qel::archivers::zip
