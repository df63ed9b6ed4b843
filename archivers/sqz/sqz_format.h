// The SQZ archives SQZ.EXE writes and reads: the 8-byte archive header,
// file blocks holding their data stored, directory blocks, and the type-0
// byte that ends the archive.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/layout/sqz_layout.h"
#include "platform/dos_attr.h"
#include "platform/dos_time.h"

namespace qel::archivers::sqz {

// The blocks' layout; what follows is what SQZ.EXE makes of them.
using namespace layout::sqz;

inline constexpr uint8_t kStored = 0;
inline constexpr std::size_t kNameMax = 255 - kFileNameBias;  // T at most 255
inline constexpr std::size_t kPathMax = 255;

// "HLSQZ", version '1', OS 0 (DOS), flags 0.
std::vector<uint8_t> ArchiveHeader();

struct FileHeader {
  std::string name;  // '\' separators
  uint8_t method = kStored;
  uint32_t packedSize = 0;
  uint32_t size = 0;
  dos::DosDateTime time;
  dos::DosAttr attr;
  uint32_t crc32 = 0;
};

struct DirectoryHeader {
  std::string path;  // '\' separators, no trailing one
  dos::DosDateTime time;
  dos::DosAttr attr;
};

// The header bytes, from the type byte to the last byte of the name (T + 2
// bytes); the data follows. Names of more than kNameMax bytes have no block.
std::vector<uint8_t> FileBlock(const FileHeader& header);
// The whole block; paths of more than kPathMax bytes have none.
std::vector<uint8_t> DirectoryBlock(const DirectoryHeader& header);

// Read back from the same bytes; none when the check byte does not match or
// the bytes do not make such a block.
std::optional<FileHeader> ParseFileBlock(std::span<const uint8_t> bytes);
std::optional<DirectoryHeader> ParseDirectoryBlock(std::span<const uint8_t> bytes);

// The length of a directory block, from its first three bytes.
inline std::size_t DirectoryBlockLength(std::span<const uint8_t> first3) {
  return kBlockLength.Get(first3) + kBlockLengthBias;
}

}  // namespace qel::archivers::sqz
