/*
 * Turns SQZ headers into bytes and back, using the field positions of the layout. The builders
 * fill the fixed fields, append the name and put the check byte in last; the parsers test length,
 * type and check byte before they take any value out. A builder answers a name it cannot hold with
 * an empty vector, a parser answers a bad block with nullopt.
 */
#include "archivers/sqz/sqz_format.h"

#include <algorithm>
#include <numeric>

namespace qel::archivers::sqz {

namespace {

constexpr uint8_t kVersionOne = '1';

// The check is the low 8 bits of the sum: bytes 200 and 100 add up to 300 and give 44.
uint8_t SumOf(std::span<const uint8_t> bytes) {
  return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// Sums from the time up to the check byte, then the path. The check byte between them is left out,
// so the result is the same before and after it is filled in.
uint8_t DirectoryCheck(std::span<const uint8_t> block) {
  return static_cast<uint8_t>(
      SumOf(block.subspan(kDirectoryTime.at, kDirectoryCheck.at - kDirectoryTime.at)) +
      SumOf(block.subspan(kDirectoryPath)));
}

}  // namespace

std::vector<uint8_t> ArchiveHeader() {
  std::vector<uint8_t> header(kArchiveHeaderSize, 0);
  std::copy(std::begin(kSignature), std::end(kSignature), header.begin());
  kVersion.Put(header, kVersionOne);
  return header;
}

std::vector<uint8_t> FileBlock(const FileHeader& h) {
  // The type byte carries the name's length plus the bias, so a longer name would overflow it.
  if (h.name.empty() || h.name.size() > kNameMax) return {};
  std::vector<uint8_t> b(kFileName, 0);
  kType.Put(b, static_cast<uint8_t>(h.name.size() + kFileNameBias));
  kFileMethod.Put(b, h.method);
  kFilePacked.Put(b, h.packedSize);
  kFileUnpacked.Put(b, h.size);
  kFileTime.Put(b, h.time.packed());
  kFileAttr.Put(b, h.attr.bits());
  kFileCrc.Put(b, h.crc32);
  b.insert(b.end(), h.name.begin(), h.name.end());
  // The sum runs from the method to the end of the name, so this has to follow every other field
  // and the name.
  kFileCheck.Put(b, SumOf(std::span(b).subspan(kFileMethod.at)));
  return b;
}

std::optional<FileHeader> ParseFileBlock(std::span<const uint8_t> b) {
  // The size is tested first, so that the reads of fields after it stay inside the block.
  if (b.size() < kFileName + 1 || kType.Get(b) < kFirstFileBlock ||
      b.size() != kType.Get(b) + kFileHeaderExtra)
    return std::nullopt;
  if (kFileCheck.Get(b) != SumOf(b.subspan(kFileMethod.at))) return std::nullopt;
  FileHeader h;
  h.method = kFileMethod.Get(b);
  h.packedSize = kFilePacked.Get(b);
  h.size = kFileUnpacked.Get(b);
  h.time = dos::DosDateTime(kFileTime.Get(b));
  h.attr = dos::DosAttr(kFileAttr.Get(b));
  h.crc32 = kFileCrc.Get(b);
  h.name.assign(b.begin() + kFileName, b.end());
  return h;
}

std::vector<uint8_t> DirectoryBlock(const DirectoryHeader& h) {
  if (h.path.empty() || h.path.size() > kPathMax) return {};
  std::vector<uint8_t> b(kDirectoryPath, 0);
  kType.Put(b, kDirectoryBlock);
  kBlockLength.Put(b, static_cast<uint16_t>(h.path.size() + kDirectoryPath - kBlockLengthBias));
  kDirectoryTime.Put(b, h.time.packed());
  kDirectoryAttr.Put(b, h.attr.bits());
  b.insert(b.end(), h.path.begin(), h.path.end());
  kDirectoryCheck.Put(b, DirectoryCheck(b));
  return b;
}

std::optional<DirectoryHeader> ParseDirectoryBlock(std::span<const uint8_t> b) {
  if (b.size() <= kDirectoryPath || kType.Get(b) != kDirectoryBlock ||
      DirectoryBlockLength(b) != b.size() || kDirectoryCheck.Get(b) != DirectoryCheck(b))
    return std::nullopt;
  DirectoryHeader h;
  h.time = dos::DosDateTime(kDirectoryTime.Get(b));
  h.attr = dos::DosAttr(kDirectoryAttr.Get(b));
  h.path.assign(b.begin() + kDirectoryPath, b.end());
  return h;
}

}  // namespace qel::archivers::sqz
