#include "archivers/lzh/lzh_header.h"

#include <algorithm>
#include <span>

#include "archivers/le_bytes.h"
#include "archivers/lzh/crc16.h"

namespace qel::archivers::lzh {

namespace {

constexpr std::size_t kPacked = 7;
constexpr std::size_t kSize = 11;
constexpr std::size_t kTime = 15;
constexpr std::size_t kAttr = 19;
constexpr std::size_t kLevel = 20;
constexpr std::size_t kDataCrc = 21;
constexpr std::size_t kOsId = 23;
constexpr std::size_t kFixedSize = 24;  // the extended headers follow
constexpr std::size_t kExtFixed = 3;    // 16-bit size and type

// Unix, not MS-DOS: readers such as liblhasa lower-case the all-capital
// names of MS-DOS headers, and the names are to come back as stored.
constexpr uint8_t kOsUnix = 'U';
constexpr uint8_t kExtCrc = 0x00;
constexpr uint8_t kExtName = 0x01;
constexpr uint8_t kExtDirectory = 0x02;
constexpr uint8_t kExtAttribute = 0x40;
constexpr uint8_t kExtUnixMode = 0x50;
constexpr uint8_t kSeparator = 0xFF;

void AddExtended(std::vector<uint8_t>& h, uint8_t type, std::span<const uint8_t> data) {
  std::size_t at = h.size();
  h.resize(at + kExtFixed);
  PutLe16(h, at, static_cast<uint16_t>(kExtFixed + data.size()));
  h[at + 2] = type;
  h.insert(h.end(), data.begin(), data.end());
}

std::vector<uint8_t> Le16Bytes(uint16_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// LHA keeps directories as components each closed by FF.
std::vector<uint8_t> DirectoryBytes(const std::string& directory) {
  std::vector<uint8_t> bytes;
  for (char c : directory) bytes.push_back(c == '\\' ? kSeparator : static_cast<uint8_t>(c));
  bytes.push_back(kSeparator);
  return bytes;
}

}  // namespace

std::vector<uint8_t> Level2Header(const Level2Member& m) {
  std::vector<uint8_t> h(kFixedSize, 0);
  for (std::size_t i = 0; i < kMethodLength; ++i)
    h[kMethodOffset + i] = static_cast<uint8_t>(m.method[i]);
  PutLe32(h, kPacked, m.packedSize);
  PutLe32(h, kSize, m.size);
  PutLe32(h, kTime, m.unixTime);
  h[kAttr] = m.attr.bits();
  h[kLevel] = 2;
  PutLe16(h, kDataCrc, m.crc16);
  h[kOsId] = kOsUnix;

  AddExtended(h, kExtName,
              std::span(reinterpret_cast<const uint8_t*>(m.name.data()), m.name.size()));
  if (!m.directory.empty()) AddExtended(h, kExtDirectory, DirectoryBytes(m.directory));
  std::size_t crcAt = h.size() + kExtFixed;
  AddExtended(h, kExtCrc, Le16Bytes(0));
  AddExtended(h, kExtAttribute, Le16Bytes(m.attr.bits()));
  if (m.unixMode) AddExtended(h, kExtUnixMode, Le16Bytes(*m.unixMode));
  h.resize(h.size() + 2);  // the size 0 that ends the chain
  // A header whose length has a zero low byte would read as the end of
  // the archive to old readers: LHA pads it by one byte.
  if ((h.size() & 0xFF) == 0) h.push_back(0);
  if (h.size() > 0xFFFF) return {};
  PutLe16(h, 0, static_cast<uint16_t>(h.size()));
  PutLe16(h, crcAt, Crc16(0, h));
  return h;
}

namespace {

constexpr std::size_t kBaseNameLength = 21;
constexpr std::size_t kBaseName = 22;

// Calls `visit(type, data)` for each extended header of the chain whose
// first size field is at `at`.
template <class Visit>
void ForEachExtended(std::span<const uint8_t> h, std::size_t at, Visit visit) {
  while (at + kExtFixed <= h.size()) {
    uint16_t size = GetLe16(h, at);
    if (size < kExtFixed || at + size > h.size()) break;
    visit(h[at + 2], h.subspan(at + kExtFixed, size - kExtFixed));
    at += size;
  }
}

// Where a level's extended headers begin; 0 for none.
std::size_t ExtendedStart(std::span<const uint8_t> h) {
  if (h[kLevel] == 2) return kFixedSize;
  if (h[kLevel] == 1) return std::size_t{h[0]};  // the size field that closes the base header
  return 0;
}

}  // namespace

dos::DosAttr RawHeaderAttribute(const uint8_t* raw, std::size_t length) {
  std::span<const uint8_t> h(raw, length);
  if (h.size() <= kLevel) return dos::DosAttr(0x20);
  dos::DosAttr attr(h[kAttr]);
  if (h[kLevel] != 2) return attr;
  ForEachExtended(h, ExtendedStart(h), [&](uint8_t type, std::span<const uint8_t> data) {
    if (type == kExtAttribute && !data.empty()) attr = dos::DosAttr(data[0]);
  });
  return attr;
}

std::string RawHeaderName(const uint8_t* raw, std::size_t length) {
  std::span<const uint8_t> h(raw, length);
  if (h.size() <= kBaseName) return {};
  std::string name, directory;
  if (h[kLevel] < 2) {
    std::size_t n = std::min<std::size_t>(h[kBaseNameLength], h.size() - kBaseName);
    name.assign(h.begin() + kBaseName, h.begin() + static_cast<std::ptrdiff_t>(kBaseName + n));
  }
  if (std::size_t at = ExtendedStart(h))
    ForEachExtended(h, at, [&](uint8_t type, std::span<const uint8_t> data) {
      if (type == kExtName && name.empty()) name.assign(data.begin(), data.end());
      if (type == kExtDirectory) directory.assign(data.begin(), data.end());
    });
  if (!directory.empty()) directory += '\\';
  std::string whole = directory + name;
  for (char& c : whole)
    if (c == '/' || c == '\xFF') c = '\\';
  return whole;
}

}  // namespace qel::archivers::lzh
