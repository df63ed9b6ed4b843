// The headers of an ARJ archive as ARJ.EXE reads and writes them: the main
// header, one header per member followed by its packed data, and a header
// of basic size 0 at the end. A header is kept as its bytes (the first
// header, name, comment and extended headers), so that what ARJ.EXE does
// not change it writes back as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/layout/arj_layout.h"
#include "archivers/engine.h"
#include "archivers/file_io.h"

namespace qel::archivers::arj {

// The headers' layout; what follows is what ARJ.EXE makes of them.
using namespace layout::arj;

// The DOS attributes a DOS host's access mode carries.
inline constexpr uint8_t kDosBits = dos::DosAttr::kReadOnly | dos::DosAttr::kHidden |
                                    dos::DosAttr::kSystem | dos::DosAttr::kArchive;

// The extended header that carries a member's host permission bits: "Q"
// and the bits, little-endian. ARJ skips extended headers it does not know.
inline constexpr uint8_t kPermissionsTag = 'Q';
std::vector<uint8_t> PermissionsHeader(uint16_t bits);

struct Header {
  std::vector<uint8_t> first;  // from the first-header-size byte on
  std::string name;            // as stored, "/" separators
  std::string comment;
  std::vector<std::vector<uint8_t>> extended;
  uint32_t offset = 0;      // where the header begins in the archive
  uint32_t dataOffset = 0;  // where its packed data begins

  uint8_t HostOs() const { return kHostOs.Get(first); }
  uint8_t Flags() const { return kFlags.Get(first); }
  uint8_t Method() const { return kMethod.Get(first); }
  uint8_t FileType() const { return kFileType.Get(first); }
  uint32_t Time() const { return kTime.Get(first); }
  uint32_t Packed() const { return kPacked.Get(first); }
  uint32_t Original() const { return kOriginal.Get(first); }
  uint32_t Crc() const { return kCrc.Get(first); }
  uint16_t Mode() const { return kAccessMode.Get(first); }

  void SetHostOs(uint8_t os) { kHostOs.Put(first, os); }
  void SetFlags(uint8_t flags) { kFlags.Put(first, flags); }
  void SetMethod(uint8_t method) { kMethod.Put(first, method); }
  void SetFileType(uint8_t type) { kFileType.Put(first, type); }
  void SetTime(uint32_t time) { kTime.Put(first, time); }
  void SetModified(uint32_t time) { kModified.Put(first, time); }  // of a main header
  void SetPacked(uint32_t size) { kPacked.Put(first, size); }
  void SetOriginal(uint32_t size) { kOriginal.Put(first, size); }
  void SetCrc(uint32_t crc) { kCrc.Put(first, crc); }
  void SetMode(uint16_t mode) { kAccessMode.Put(first, mode); }
  // The name, and the filespec position that says where its last part begins.
  void SetName(std::string name);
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
