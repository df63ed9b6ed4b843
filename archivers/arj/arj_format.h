// The headers of an ARJ archive as ARJ.EXE reads and writes them: the main
// header, one header per member followed by its packed data, and a header
// of basic size 0 at the end. A header is kept as its bytes (the first
// header, name, comment and extended headers), so that what ARJ.EXE does
// not change it writes back as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archivers/engine.h"
#include "archivers/file_io.h"

namespace qel::archivers::arj {

inline constexpr uint8_t kHostDos = 0;
inline constexpr uint8_t kHostUnix = 2;

inline constexpr uint8_t kTypeBinary = 0;
inline constexpr uint8_t kTypeText = 1;
inline constexpr uint8_t kTypeMain = 2;
inline constexpr uint8_t kTypeDirectory = 3;

inline constexpr uint8_t kFlagGarbled = 0x01;
inline constexpr uint8_t kFlagVolume = 0x04;
inline constexpr uint8_t kFlagExtFile = 0x08;
inline constexpr uint8_t kFlagPathSym = 0x10;

inline constexpr uint8_t kShortFirstHeader = 30;

// The extended header that carries a member's host permission bits: "Q"
// and the bits, little-endian. ARJ skips extended headers it does not know.
inline constexpr uint8_t kPermissionsTag = 'Q';

struct Header {
  std::vector<uint8_t> first;  // from the first-header-size byte on
  std::string name;            // as stored, "/" separators
  std::string comment;
  std::vector<std::vector<uint8_t>> extended;
  uint32_t offset = 0;      // where the header begins in the archive
  uint32_t dataOffset = 0;  // where its packed data begins

  uint8_t HostOs() const { return first[3]; }
  uint8_t Flags() const { return first[4]; }
  uint8_t Method() const { return first[5]; }
  uint8_t FileType() const { return first[6]; }
  uint32_t Time() const { return Get32(8); }
  uint32_t Packed() const { return Get32(12); }
  uint32_t Original() const { return Get32(16); }
  uint32_t Crc() const { return Get32(20); }
  uint16_t Mode() const { return static_cast<uint16_t>(first[26] | first[27] << 8); }

  void SetHostOs(uint8_t os) { first[3] = os; }
  void SetFlags(uint8_t flags) { first[4] = flags; }
  void SetFileType(uint8_t type) { first[6] = type; }
  void SetTime(uint32_t time) { Put32(8, time); }
  void SetMode(uint16_t mode);
  // The name, and the filespec position that says where its last part begins.
  void SetName(std::string name);

  uint32_t Get32(std::size_t at) const;
  void Put32(std::size_t at, uint32_t value);
};

// A header of the standard 30-byte first header, everything 0 but these.
Header NewHeader(uint8_t fileType, uint8_t hostOs);

// The header's bytes in the archive: id, size, basic header, its CRC, the
// extended headers each with its CRC, and the closing 0.
std::vector<uint8_t> Serialize(const Header& header);
// The archive's closing header.
std::vector<uint8_t> EndOfArchive();

// Reads the main header and every member header after it, checking each
// header's CRC; false with the failure (damaged, cut short) in `outcome`.
bool ReadArchive(InputFile& file, Header& main, std::vector<Header>& members, Outcome& outcome);

// The header's date: DOS packed, or seconds since 1970 where a Unix host
// wrote it, given in DOS form either way.
dos::DosDateTime DosTimeOf(const Header& header);

// The member as the front end sees it, from whichever host wrote it.
Member MemberOf(const Header& header);

// ARJ's CRC-32 (the one of ZIP and zlib).
uint32_t Crc32(uint32_t crc, std::span<const uint8_t> data);

}  // namespace qel::archivers::arj
