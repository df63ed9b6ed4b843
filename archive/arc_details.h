// What a listing for people shows beyond ArcEntry: whether an entry is a
// member (a stored file or directory, not a record about the archive), its
// CRC and method, and whether the walk ended where the archive does. Each
// is read from the format's own header at the entry's HeaderPos, through a
// file of its own, so that the entry walk is neither disturbed nor changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "archive/arc_reader.h"
#include "archive/byte_source.h"

namespace qel {

struct ArcEntryDetails {
  bool member = false;
  std::optional<uint32_t> crc;
  int crcBits = 32;    // 16 for the formats that keep a CRC-16
  std::string method;  // "Deflated", "-lh5-"; empty when unknown
};

// "ZIP", "ARC/PAK", ...; "" for no format.
std::string_view ArcFormatName(uint8_t format);

class ArcDetailReader {
 public:
  ArcDetailReader() = default;
  ArcDetailReader(const ArcDetailReader&) = delete;
  ArcDetailReader& operator=(const ArcDetailReader&) = delete;
  ~ArcDetailReader() { file_.Close(); }

  // The DOS path ArcOpen was given, and the format it found.
  bool Open(std::string_view path, uint8_t format);
  ArcEntryDetails Of(const ArcEntry& entry);
  // After the walk, whose last entry ended at `end`: true when the archive
  // ends there the way its format ends, false when it is cut short.
  bool EndsWhole(int64_t end);

 private:
  bool ReadAt(int64_t position, std::span<uint8_t> out);

  ByteSource file_;
  uint8_t format_ = 0;
  bool zipEndSeen_ = false;
};

}  // namespace qel
