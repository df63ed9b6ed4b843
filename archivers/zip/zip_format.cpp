#include "archivers/zip/zip_format.h"

namespace qel::archivers::zip {

std::vector<uint8_t> LocalHeader(const CentralRecord& record) {
  // Room for the name first: GCC 12 takes the insert below into a vector of
  // exactly the header's size for an overflow.
  std::vector<uint8_t> out;
  out.reserve(kLocalSize + record.name.size());
  out.resize(kLocalSize);
  kSignature.Put(out, kLocalSignature);
  kLocalNeeded.Put(out, record.needed);
  kLocalFlags.Put(out, record.flags);
  kLocalMethod.Put(out, record.method);
  kLocalTime.Put(out, record.time);
  kLocalDate.Put(out, record.date);
  kLocalCrc.Put(out, record.crc);
  kLocalPacked.Put(out, record.packed);
  kLocalUnpacked.Put(out, record.size);
  kLocalNameLength.Put(out, static_cast<uint16_t>(record.name.size()));
  out.insert(out.end(), record.name.begin(), record.name.end());
  return out;
}

void AppendCentralEntry(std::vector<uint8_t>& out, const CentralRecord& record) {
  std::size_t at = out.size();
  out.resize(at + kCentralSize);
  std::span<uint8_t> entry = std::span(out).subspan(at);
  kSignature.Put(entry, kCentralSignature);
  kCentralMadeBy.Put(entry, record.madeBy);
  kCentralNeeded.Put(entry, record.needed);
  kCentralFlags.Put(entry, record.flags);
  kCentralMethod.Put(entry, record.method);
  kCentralTime.Put(entry, record.time);
  kCentralDate.Put(entry, record.date);
  kCentralCrc.Put(entry, record.crc);
  kCentralPacked.Put(entry, record.packed);
  kCentralUnpacked.Put(entry, record.size);
  kCentralNameLength.Put(entry, static_cast<uint16_t>(record.name.size()));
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

}  // namespace qel::archivers::zip
