// ARJ headers, main and file headers alike: the header id, the basic header
// size, and the basic header (the first header, the NUL-terminated name and
// comment); then the basic header's CRC-32 and a chain of extended headers,
// each a 16-bit size, the data and its CRC-32, ended by a size of 0. A basic
// header size of 0 ends the archive.
#pragma once

#include "archive/layout/le_bytes.h"

namespace qel::layout::arj {

inline constexpr Le16 kId{0};
inline constexpr uint16_t kHeaderId = 0xEA60;  // the bytes 60 EA
inline constexpr Le16 kBasicSize{2};           // from the first header to the comment's NUL
inline constexpr std::size_t kFirstHeaderAt = 4;
inline constexpr uint16_t kMaxBasicSize = 2600;
inline constexpr std::size_t kCrcSize = 4;
inline constexpr std::size_t kExtendedSizeSize = 2;

// The first header, offsets from its size byte.
inline constexpr Byte kFirstHeaderSize{0};
inline constexpr Byte kVersion{1};
inline constexpr Byte kNeededVersion{2};
inline constexpr Byte kHostOs{3};
inline constexpr Byte kFlags{4};
inline constexpr Byte kMethod{5};
inline constexpr Byte kFileType{6};
inline constexpr Byte kReserved{7};
inline constexpr Le32 kTime{8};
inline constexpr Le32 kPacked{12};
inline constexpr Le32 kModified{12};  // in the main header: when the archive last changed
inline constexpr Le32 kOriginal{16};
inline constexpr Le32 kCrc{20};
inline constexpr Le16 kFilespecPosition{24};  // where the name's last part begins
inline constexpr Le16 kAccessMode{26};        // the low byte: the DOS attribute
inline constexpr Le16 kHostData{28};
// Early archives have a first header of 30 bytes, later ones a longer one.
inline constexpr uint8_t kShortFirstHeader = 30;
// In early archives, a header with kFlagVolume keeps four more bytes after
// its first header of 30.
inline constexpr uint32_t kVolumeExtraBytes = 4;

inline constexpr uint8_t kHostDos = 0;
inline constexpr uint8_t kHostUnix = 2;
inline constexpr uint8_t kHostNext = 8;

inline constexpr uint8_t kTypeBinary = 0;
inline constexpr uint8_t kTypeText = 1;
inline constexpr uint8_t kTypeMain = 2;
inline constexpr uint8_t kTypeDirectory = 3;
inline constexpr uint8_t kTypeLabel = 4;
inline constexpr uint8_t kTypeChapter = 5;

inline constexpr uint8_t kFlagGarbled = 0x01;
inline constexpr uint8_t kFlagOldSecured = 0x02;
inline constexpr uint8_t kFlagVolume = 0x04;
inline constexpr uint8_t kFlagExtFile = 0x08;
inline constexpr uint8_t kFlagPathSym = 0x10;
inline constexpr uint8_t kFlagBackup = 0x20;

}  // namespace qel::layout::arj
