// What the readers share: the state of the one open archive, little-endian
// field access, and the step from one header to the next.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "archive/arc_reader.h"
#include "archive/byte_source.h"
#include "archive/layout/le_bytes.h"

namespace qel {

struct ArcState {
  ByteSource file;
  ArcFormatNumber format = kNoFormat;
  int32_t NextHeaderPos = 0;
  uint16_t dwcIndex = 0;
  uint16_t dwcCount = 0;
  int32_t lbrSlots = 0;  // wider than 16 bits: a table of 8,192 sectors or more must not wrap
};

// The one archive the reader has open.
ArcState& Arc();

// The readers' fields: a byte, a 16-bit and a 32-bit little-endian value.
using layout::Byte;
using layout::Le16;
using layout::Le32;

// Bytes as text.
inline std::string_view TextOf(std::span<const uint8_t> b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}
// The bytes of a name field before its first NUL; empty when it holds none.
std::string_view BeforeNul(std::span<const uint8_t> b);

// Reads a variable-length field of n bytes, keeping its first 255; false
// when nothing of it can be read or the rest cannot be skipped. A field cut
// short by the end of the file keeps what was read.
bool ReadField(ArcState& arc, uint32_t n, std::string& text);
// The same into one of the entry's texts.
bool ReadField(ArcState& arc, uint32_t n, dos::Text255& field);

// Reads and discards n bytes; true when all of them were there.
bool SkipBytes(ArcState& arc, uint32_t n);

// Seeks to the next header unless it is the first (position 0, where the
// file already stands); false on a seek error.
bool SeekNextHeader(ArcState& arc);

// Records this entry's place and length and moves NextHeaderPos on by the
// length. A next header that would not lie after this one, or beyond a
// 32-bit offset, ends the walk: that is what makes every walk finite.
bool StepBy(ArcState& arc, ArcEntry& entry, int64_t length);

// An LBR day count (1978-01-01 = 1) as a DOS date; 0 before 1980.
uint16_t LbrDate(uint16_t days);

// The readers, one per format.
bool ReadArcPakEntry(ArcState& arc, ArcEntry& entry);
bool ReadZipEntry(ArcState& arc, ArcEntry& entry);
bool ReadZooEntry(ArcState& arc, ArcEntry& entry);
bool ReadLzhEntry(ArcState& arc, ArcEntry& entry);
bool ReadDwcEntry(ArcState& arc, ArcEntry& entry);
bool ReadMdEntry(ArcState& arc, ArcEntry& entry);
bool ReadLbrEntry(ArcState& arc, ArcEntry& entry);
bool ReadArjEntry(ArcState& arc, ArcEntry& entry);
bool ReadHypEntry(ArcState& arc, ArcEntry& entry);
bool ReadSqzEntry(ArcState& arc, ArcEntry& entry);

}  // namespace qel
