#include "archivers/zip/zip_format.h"

namespace qel::archivers::zip {
namespace {

// The fields a local header and a central entry share, in the same order:
// from the version needed to the extra field's length (none).
void AppendShared(std::vector<uint8_t>& out, const CentralRecord& record) {
  Put16(out, record.needed);
  Put16(out, record.flags);
  Put16(out, record.method);
  Put16(out, record.time);
  Put16(out, record.date);
  Put32(out, record.crc);
  Put32(out, record.packed);
  Put32(out, record.size);
  Put16(out, static_cast<uint16_t>(record.name.size()));
  Put16(out, 0);
}

}  // namespace

std::vector<uint8_t> LocalHeader(const CentralRecord& record) {
  std::vector<uint8_t> out;
  out.reserve(kLocalSize + record.name.size());
  Put32(out, kLocalSignature);
  AppendShared(out, record);
  out.insert(out.end(), record.name.begin(), record.name.end());
  return out;
}

void AppendCentralEntry(std::vector<uint8_t>& out, const CentralRecord& record) {
  Put32(out, kCentralSignature);
  Put16(out, record.madeBy);
  AppendShared(out, record);
  Put16(out, 0);  // comment
  Put16(out, 0);  // disk
  Put16(out, 0);  // internal attributes
  Put32(out, record.external);
  Put32(out, record.offset);
  out.insert(out.end(), record.name.begin(), record.name.end());
}

void AppendEndRecord(std::vector<uint8_t>& out, uint16_t entries, uint32_t directorySize,
                     uint32_t directoryOffset) {
  Put32(out, kEndSignature);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, entries);
  Put16(out, entries);
  Put32(out, directorySize);
  Put32(out, directoryOffset);
  Put16(out, 0);
}

void AppendZip64End(std::vector<uint8_t>& out, uint64_t entries, uint32_t directorySize,
                    uint32_t directoryOffset) {
  auto put64 = [&out](uint64_t v) {
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
  };
  uint64_t recordAt = uint64_t{directoryOffset} + directorySize;
  Put32(out, kZip64EndSignature);
  put64(kZip64EndSize - 12);  // the record's size after this field
  Put16(out, kHostUnix << 8 | kZip64Version);
  Put16(out, kZip64Version);
  Put32(out, 0);  // this disk
  Put32(out, 0);  // the directory's disk
  put64(entries);
  put64(entries);
  put64(directorySize);
  put64(directoryOffset);
  Put32(out, kZip64EndLocatorSignature);
  Put32(out, 0);  // the record's disk
  put64(recordAt);
  Put32(out, 1);  // disks
}

}  // namespace qel::archivers::zip
