#include "archivers/sqz/sqz_format.h"

#include <numeric>

#include "archivers/le_bytes.h"

namespace qel::archivers::sqz {

namespace {

constexpr uint8_t kSignature[] = {'H', 'L', 'S', 'Q', 'Z', '1', 0, 0};
constexpr std::size_t kCheck = 1;  // file block: the sum of the bytes after it
constexpr std::size_t kMethod = 2;
constexpr std::size_t kPacked = 3;
constexpr std::size_t kSize = 7;
constexpr std::size_t kTime = 11;
constexpr std::size_t kAttr = 15;
constexpr std::size_t kCrc = 16;

constexpr std::size_t kDirTime = 3;
constexpr std::size_t kDirAttr = 7;
constexpr std::size_t kDirCheck = 8;  // the sum of the time, attribute and path bytes

uint8_t SumOf(std::span<const uint8_t> bytes) {
  return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

uint8_t DirectoryCheck(std::span<const uint8_t> block) {
  return static_cast<uint8_t>(SumOf(block.subspan(kDirTime, kDirCheck - kDirTime)) +
                              SumOf(block.subspan(kDirectoryFixed)));
}

}  // namespace

std::vector<uint8_t> ArchiveHeader() { return {std::begin(kSignature), std::end(kSignature)}; }

bool IsArchiveHeader(std::span<const uint8_t> bytes) {
  return bytes.size() >= kArchiveHeaderSize &&
         std::equal(kSignature, kSignature + 5, bytes.begin()) && bytes[6] <= 2 && bytes[7] < 8;
}

std::vector<uint8_t> FileBlock(const FileHeader& h) {
  if (h.name.empty() || h.name.size() > kNameMax) return {};
  std::vector<uint8_t> b(kFileFixed, 0);
  b[0] = static_cast<uint8_t>(h.name.size() + 18);
  b[kMethod] = h.method;
  PutLe32(b, kPacked, h.packedSize);
  PutLe32(b, kSize, h.size);
  PutLe32(b, kTime, h.time.packed());
  b[kAttr] = h.attr.bits();
  PutLe32(b, kCrc, h.crc32);
  b.insert(b.end(), h.name.begin(), h.name.end());
  b[kCheck] = SumOf(std::span(b).subspan(kMethod));
  return b;
}

std::optional<FileHeader> ParseFileBlock(std::span<const uint8_t> b) {
  if (b.size() < kFileFixed + 1 || b[0] < kFirstFileBlock || b.size() != std::size_t{b[0]} + 2)
    return std::nullopt;
  if (b[kCheck] != SumOf(b.subspan(kMethod))) return std::nullopt;
  FileHeader h;
  h.method = b[kMethod];
  h.packedSize = GetLe32(b, kPacked);
  h.size = GetLe32(b, kSize);
  h.time = dos::DosDateTime(GetLe32(b, kTime));
  h.attr = dos::DosAttr(b[kAttr]);
  h.crc32 = GetLe32(b, kCrc);
  h.name.assign(b.begin() + kFileFixed, b.end());
  return h;
}

std::vector<uint8_t> DirectoryBlock(const DirectoryHeader& h) {
  if (h.path.empty() || h.path.size() > kPathMax) return {};
  std::vector<uint8_t> b(kDirectoryFixed, 0);
  b[0] = kDirectoryBlock;
  PutLe16(b, 1, static_cast<uint16_t>(h.path.size() + kDirectoryFixed - 3));
  PutLe32(b, kDirTime, h.time.packed());
  b[kDirAttr] = h.attr.bits();
  b.insert(b.end(), h.path.begin(), h.path.end());
  b[kDirCheck] = DirectoryCheck(b);
  return b;
}

std::optional<DirectoryHeader> ParseDirectoryBlock(std::span<const uint8_t> b) {
  if (b.size() <= kDirectoryFixed || b[0] != kDirectoryBlock ||
      DirectoryBlockLength(b) != b.size() || b[kDirCheck] != DirectoryCheck(b))
    return std::nullopt;
  DirectoryHeader h;
  h.time = dos::DosDateTime(GetLe32(b, kDirTime));
  h.attr = dos::DosAttr(b[kDirAttr]);
  h.path.assign(b.begin() + kDirectoryFixed, b.end());
  return h;
}

}  // namespace qel::archivers::sqz
