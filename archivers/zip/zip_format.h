// The ZIP container as PKZIP 2 writes it: local headers with their sizes
// (never a trailing data descriptor, so that a reader walking the local
// headers finds each next one), a central directory, and its end record.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qel::archivers::zip {

inline constexpr uint32_t kLocalSignature = 0x04034B50;
inline constexpr uint32_t kCentralSignature = 0x02014B50;
inline constexpr uint32_t kEndSignature = 0x06054B50;
inline constexpr uint32_t kZip64EndLocatorSignature = 0x07064B50;
inline constexpr uint32_t kZip64EndSignature = 0x06064B50;

inline constexpr std::size_t kLocalSize = 30;
inline constexpr std::size_t kCentralSize = 46;
inline constexpr std::size_t kEndSize = 22;
inline constexpr std::size_t kMaxComment = 0xFFFF;
// More than 65,535 members: the count is in a ZIP64 end record, which a
// locator just before the end record points to (sizes and offsets stay
// 32-bit here).
inline constexpr std::size_t kZip64EndSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kMostMembers = 0xFFFF;  // without a ZIP64 end record

// Local header offsets.
inline constexpr std::size_t L_FLAGS = 6;
inline constexpr std::size_t L_NAME_LENGTH = 26;
inline constexpr std::size_t L_EXTRA_LENGTH = 28;

// Central directory entry offsets.
inline constexpr std::size_t C_MADE_BY = 4;
inline constexpr std::size_t C_NEEDED = 6;
inline constexpr std::size_t C_FLAGS = 8;
inline constexpr std::size_t C_METHOD = 10;
inline constexpr std::size_t C_TIME = 12;
inline constexpr std::size_t C_DATE = 14;
inline constexpr std::size_t C_CRC = 16;
inline constexpr std::size_t C_PACKED = 20;
inline constexpr std::size_t C_SIZE = 24;
inline constexpr std::size_t C_NAME_LENGTH = 28;
inline constexpr std::size_t C_EXTRA_LENGTH = 30;
inline constexpr std::size_t C_COMMENT_LENGTH = 32;
inline constexpr std::size_t C_EXTERNAL = 38;
inline constexpr std::size_t C_OFFSET = 42;

// End record offsets.
inline constexpr std::size_t E_ENTRIES = 10;
inline constexpr std::size_t E_DIRECTORY_SIZE = 12;
inline constexpr std::size_t E_DIRECTORY_OFFSET = 16;
inline constexpr std::size_t E_COMMENT_LENGTH = 20;

// ZIP64 end record and locator offsets.
inline constexpr std::size_t Z64_ENTRIES = 32;
inline constexpr std::size_t Z64_DIRECTORY_SIZE = 40;
inline constexpr std::size_t Z64_DIRECTORY_OFFSET = 48;
inline constexpr std::size_t Z64L_END_OFFSET = 8;

inline constexpr uint16_t kStored = 0;
inline constexpr uint16_t kDeflated = 8;

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagDescriptor = 0x0008;
inline constexpr uint16_t kFlagUtf8 = 0x0800;

// "Version made by": the high byte is the host system; 3 is Unix, whose
// permission bits then fill the high half of the external attributes.
inline constexpr uint8_t kHostDos = 0;
inline constexpr uint8_t kHostUnix = 3;
inline constexpr uint8_t kSpecVersion = 20;   // 2.0: deflate and directories
inline constexpr uint8_t kZip64Version = 45;  // 4.5: ZIP64 records
inline constexpr uint16_t kUnixFile = 0100000;
inline constexpr uint16_t kUnixDirectory = 0040000;

inline uint16_t Get16(std::span<const uint8_t> b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
inline uint32_t Get32(std::span<const uint8_t> b, std::size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}
inline uint64_t Get64(std::span<const uint8_t> b, std::size_t at) {
  return uint64_t{Get32(b, at)} | uint64_t{Get32(b, at + 4)} << 32;
}
inline void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// What the central directory says of a member; the writer keeps one per
// member until it writes the directory.
struct CentralRecord {
  uint16_t madeBy = kHostUnix << 8 | kSpecVersion;
  uint16_t needed = kSpecVersion;
  uint16_t flags = 0;
  uint16_t method = kStored;
  uint16_t time = 0, date = 0;
  uint32_t crc = 0;
  uint32_t packed = 0, size = 0;
  uint32_t external = 0;
  uint32_t offset = 0;  // of the local header
  std::string name;     // as stored, "/" separators
};

// The local header for a record, and its central directory entry.
std::vector<uint8_t> LocalHeader(const CentralRecord& record);
void AppendCentralEntry(std::vector<uint8_t>& out, const CentralRecord& record);
void AppendEndRecord(std::vector<uint8_t>& out, uint16_t entries, uint32_t directorySize,
                     uint32_t directoryOffset);
// The ZIP64 end record and its locator, which go right after the central
// directory (before the end record, whose count is then 0xFFFF).
void AppendZip64End(std::vector<uint8_t>& out, uint64_t entries, uint32_t directorySize,
                    uint32_t directoryOffset);

}  // namespace qel::archivers::zip
