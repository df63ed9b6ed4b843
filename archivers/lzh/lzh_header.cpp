#include "archivers/lzh/lzh_header.h"

#include <algorithm>
#include <span>

#include "archivers/lzh/crc16.h"

namespace qel::archivers::lzh {

namespace {

void AddExtended(std::vector<uint8_t>& h, uint8_t type, std::span<const uint8_t> data) {
  std::size_t at = h.size();
  h.resize(at + kExtendedFixed);
  std::span<uint8_t> header = std::span(h).subspan(at);
  kExtendedSize.Put(header, static_cast<uint16_t>(kExtendedFixed + data.size()));
  kExtendedType.Put(header, type);
  h.insert(h.end(), data.begin(), data.end());
}

std::vector<uint8_t> Le16Bytes(uint16_t v) {
  std::vector<uint8_t> bytes;
  layout::AppendLe16(bytes, v);
  return bytes;
}

// LHA keeps directories as components each closed by FF.
std::vector<uint8_t> DirectoryBytes(const std::string& directory) {
  std::vector<uint8_t> bytes;
  for (char c : directory)
    bytes.push_back(c == '\\' ? kDirectorySeparator : static_cast<uint8_t>(c));
  bytes.push_back(kDirectorySeparator);
  return bytes;
}

}  // namespace

std::vector<uint8_t> Level2Header(const Level2Member& m) {
  std::vector<uint8_t> h(kLevel2Size, 0);
  for (std::size_t i = 0; i < kMethodIdLength; ++i)
    h[kMethodId + i] = static_cast<uint8_t>(m.method[i]);
  kPacked.Put(h, m.packedSize);
  kUnpacked.Put(h, m.size);
  kTime.Put(h, m.unixTime);
  kAttr.Put(h, m.attr.bits());
  kLevel.Put(h, 2);
  kDataCrc.Put(h, m.crc16);
  // Unix, not MS-DOS: readers such as liblhasa lower-case the all-capital
  // names of MS-DOS headers, and the names are to come back as stored.
  kOsId.Put(h, kOsUnix);

  AddExtended(h, kExtName,
              std::span(reinterpret_cast<const uint8_t*>(m.name.data()), m.name.size()));
  if (!m.directory.empty()) AddExtended(h, kExtDirectory, DirectoryBytes(m.directory));
  std::size_t crcAt = h.size() + kExtendedFixed;
  AddExtended(h, kExtCrc, Le16Bytes(0));
  AddExtended(h, kExtAttribute, Le16Bytes(m.attr.bits()));
  if (m.unixMode) AddExtended(h, kExtUnixMode, Le16Bytes(*m.unixMode));
  h.resize(h.size() + 2);  // the size 0 that ends the chain
  // A header whose length has a zero low byte would read as the end of
  // the archive to old readers: LHA pads it by one byte.
  if ((h.size() & 0xFF) == 0) h.push_back(0);
  if (h.size() > 0xFFFF) return {};
  kTotalSize.Put(h, static_cast<uint16_t>(h.size()));
  layout::Le16{crcAt}.Put(h, Crc16(0, h));
  return h;
}

namespace {

// Calls `visit(type, data)` for each extended header of the chain whose
// first size field is at `at`.
template <class Visit>
void ForEachExtended(std::span<const uint8_t> h, std::size_t at, Visit visit) {
  while (at + kExtendedFixed <= h.size()) {
    std::span<const uint8_t> header = h.subspan(at);
    uint16_t size = kExtendedSize.Get(header);
    if (size < kExtendedFixed || size > header.size()) break;
    visit(kExtendedType.Get(header), header.subspan(kExtendedFixed, size - kExtendedFixed));
    at += size;
  }
}

// Where a level's extended headers begin; 0 for none.
std::size_t ExtendedStart(std::span<const uint8_t> h) {
  if (kLevel.Get(h) == 2) return kLevel2Size;
  if (kLevel.Get(h) == 1) return kBaseSize.Get(h);  // the size field that closes the base header
  return 0;
}

}  // namespace

dos::DosAttr RawHeaderAttribute(const uint8_t* raw, std::size_t length) {
  std::span<const uint8_t> h(raw, length);
  if (h.size() <= kLevel.at) return dos::DosAttr(0x20);
  dos::DosAttr attr(kAttr.Get(h));
  if (kLevel.Get(h) != 2) return attr;
  ForEachExtended(h, ExtendedStart(h), [&](uint8_t type, std::span<const uint8_t> data) {
    if (type == kExtAttribute && !data.empty()) attr = dos::DosAttr(data[0]);
  });
  return attr;
}

std::string RawHeaderName(const uint8_t* raw, std::size_t length) {
  std::span<const uint8_t> h(raw, length);
  if (h.size() <= kName) return {};
  std::string name, directory;
  if (kLevel.Get(h) < 2) {
    std::size_t n = std::min<std::size_t>(kNameLength.Get(h), h.size() - kName);
    name.assign(h.begin() + kName, h.begin() + static_cast<std::ptrdiff_t>(kName + n));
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
