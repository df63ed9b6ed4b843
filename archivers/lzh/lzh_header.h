// Level-2 LZH member headers, as LHA.EXE writes them: the fixed part, then
// extended headers in this order: the file name, the directory (when there
// is one), the header CRC, the DOS attribute and the Unix permission bits.
// Readers that take the first extended header for the name and the second
// for the directory find them there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/layout/lzh_layout.h"
#include "platform/dos_attr.h"

namespace qel::archivers::lzh {

// The headers' layout; what follows is what LHA.EXE makes of them.
using namespace layout::lzh;

inline constexpr char kStoredMethod[] = "-lh0-";
inline constexpr char kLh5Method[] = "-lh5-";
inline constexpr char kDirectoryMethod[] = "-lhd-";

struct Level2Member {
  std::string method = kStoredMethod;
  uint32_t packedSize = 0;
  uint32_t size = 0;
  uint32_t unixTime = 0;  // seconds since 1970, universal time
  dos::DosAttr attr;
  uint16_t crc16 = 0;                // of the unpacked data
  std::string name;                  // empty for a directory entry
  std::string directory;             // '\' separators, no trailing one; "" for none
  std::optional<uint16_t> unixMode;  // permission bits, with the file-type bits
};

// The header bytes; their length never depends on the sizes, CRC or method,
// so a header written before the data can be written again over itself once
// they are known. Empty when a name or directory makes it longer than
// 65,535 bytes.
std::vector<uint8_t> Level2Header(const Level2Member& member);

// The DOS attribute of a header's raw bytes: the attribute extended header
// when there is one, else the attribute byte of the fixed part.
dos::DosAttr RawHeaderAttribute(const uint8_t* raw, std::size_t length);

// The name a header's raw bytes store, directory and all, every separator
// ('\', '/', FF) made '\' and nothing else cleaned.
std::string RawHeaderName(const uint8_t* raw, std::size_t length);

}  // namespace qel::archivers::lzh
