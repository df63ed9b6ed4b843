// SQZ archives: an 8-byte archive header, then blocks, each starting with a
// type byte that decides its layout and length; type 0 ends the archive.
// Offsets are from a block's type byte.
#pragma once

#include <algorithm>
#include <span>

#include "archive/layout/le_bytes.h"

namespace qel::layout::sqz {

inline constexpr uint8_t kSignature[] = {'H', 'L', 'S', 'Q', 'Z'};
inline constexpr Byte kVersion{5};
inline constexpr Byte kOs{6};
inline constexpr Byte kArchiveFlags{7};
inline constexpr std::size_t kArchiveHeaderSize = 8;

// The signature, an OS id of at most 2 and flags below 8; at least the
// header's 8 bytes.
constexpr bool IsArchiveHeader(std::span<const uint8_t> b) {
  return b.size() >= kArchiveHeaderSize &&
         std::equal(std::begin(kSignature), std::end(kSignature), b.begin()) && kOs.Get(b) <= 2 &&
         kArchiveFlags.Get(b) < 8;
}

inline constexpr Byte kType{0};
inline constexpr uint8_t kEndBlock = 0;
inline constexpr uint8_t kTextBlock = 5;
inline constexpr uint8_t kDirectoryBlock = 6;
inline constexpr uint8_t kFirstFileBlock = 19;

// A file block's type T is its header length: the header takes T + 2
// bytes, the name T - 18 of them; the data follows.
inline constexpr Byte kFileCheck{1};  // the sum of the header's bytes after it
inline constexpr Byte kFileMethod{2};
inline constexpr Le32 kFilePacked{3};
inline constexpr Le32 kFileUnpacked{7};
inline constexpr Le32 kFileTime{11};  // DOS packed
inline constexpr Byte kFileAttr{15};
inline constexpr Le32 kFileCrc{16};
inline constexpr std::size_t kFileName = 20;
inline constexpr std::size_t kFileNameBias = 18;
inline constexpr std::size_t kFileHeaderExtra = 2;

// Most other blocks hold their length W at offset 1 and take W + 3 bytes.
inline constexpr Le16 kBlockLength{1};
inline constexpr std::size_t kBlockLengthBias = 3;

// A directory block: its time and attribute, a check byte, the path ('\'
// separators) to the end of the block.
inline constexpr Le32 kDirectoryTime{3};
inline constexpr Byte kDirectoryAttr{7};
inline constexpr Byte kDirectoryCheck{8};  // the sum of the time, attribute and path bytes
inline constexpr std::size_t kDirectoryPath = 9;

// A text block: the text from offset 12 to the end of the block.
inline constexpr std::size_t kText = 12;

}  // namespace qel::layout::sqz
