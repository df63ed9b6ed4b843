// The ZIP container as PKZIP 2 writes it: local headers with their sizes
// (never a trailing data descriptor, so that a reader walking the local
// headers finds each next one), a central directory, and its end record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "archive/layout/zip_layout.h"

namespace qel::archivers::zip {

// The records' layout; what follows is what the archivers make of them.
using namespace layout::zip;

inline constexpr uint16_t kStored = 0;
inline constexpr uint16_t kDeflated = 8;

// The flags and the hosts of "version made by": zip_layout.h.
inline constexpr uint8_t kSpecVersion = 20;   // 2.0: deflate and directories
inline constexpr uint8_t kZip64Version = 45;  // 4.5: ZIP64 records
inline constexpr uint16_t kUnixFile = 0100000;
inline constexpr uint16_t kUnixDirectory = 0040000;
inline constexpr uint16_t kUnixLink = 0120000;  // the member's data is the link's target
inline constexpr uint16_t kUnixType = 0170000;

// A size or offset of 4 GiB - 1 or more is kept in a ZIP64 extra field
// (tag 1: the size, the packed size, the offset, each only where its own
// field holds this mark); a header that has one needs version 4.5.
inline constexpr uint32_t kZip64Mark = 0xFFFFFFFF;
inline constexpr uint16_t kZip64Extra = 0x0001;
// The name in UTF-8 (tag "up"): a version byte (1), the CRC-32 of the name
// the header holds, then the name.
inline constexpr uint16_t kUnicodePathExtra = 0x7075;
inline constexpr std::size_t kExtraHeaderSize = 4;  // tag and length

// What the central directory says of a member; the writer keeps one per
// member until it writes the directory.
struct CentralRecord {
  uint16_t madeBy = kHostUnix << 8 | kSpecVersion;
  uint16_t needed = kSpecVersion;
  uint16_t flags = 0;
  uint16_t method = kStored;
  uint16_t time = 0, date = 0;
  uint32_t crc = 0;
  uint64_t packed = 0, size = 0;
  uint32_t external = 0;
  uint64_t offset = 0;  // of the local header
  std::string name;     // as stored, "/" separators
};

// Whether the sizes need the ZIP64 field in a local header, and whether
// anything does in the central directory.
bool LocalNeedsZip64(const CentralRecord& record);
bool CentralNeedsZip64(const CentralRecord& record);
// Marks a record that needs ZIP64 (or whose local header has the field) as
// needing version 4.5 to extract.
void NeedZip64(CentralRecord& record);

// The local header for a record, and its central directory entry. A local
// header has the ZIP64 field when the sizes need it or `zip64` asks for it
// (a header written before its sizes are known, rewritten in place).
std::vector<uint8_t> LocalHeader(const CentralRecord& record, bool zip64 = false);
void AppendCentralEntry(std::vector<uint8_t>& out, const CentralRecord& record);
// The end record: a count, size or offset too large for it holds its mark,
// and the ZIP64 end record before it holds the figure.
void AppendEndRecord(std::vector<uint8_t>& out, uint16_t entries, uint64_t directorySize,
                     uint64_t directoryOffset);
// The ZIP64 end record and its locator, which go right after the central
// directory (before the end record).
void AppendZip64End(std::vector<uint8_t>& out, uint64_t entries, uint64_t directorySize,
                    uint64_t directoryOffset);

}  // namespace qel::archivers::zip
