// The ZIP records PKZIP 2 writes: local file headers, central-directory
// entries and the end-of-central-directory record. Offsets are from the
// first byte of a record's signature.
#pragma once

#include "archive/layout/le_bytes.h"

namespace qel::layout::zip {

inline constexpr Le32 kSignature{0};
inline constexpr std::size_t kSignatureSize = 4;
inline constexpr uint32_t kLocalSignature = 0x04034B50;    // "PK" 3 4
inline constexpr uint32_t kCentralSignature = 0x02014B50;  // "PK" 1 2
inline constexpr uint32_t kEndSignature = 0x06054B50;      // "PK" 5 6

// Local file header; the name follows it, then the extra field, then the
// packed data.
inline constexpr Le16 kLocalNeeded{4};
inline constexpr Le16 kLocalFlags{6};
inline constexpr Le16 kLocalMethod{8};
inline constexpr Le16 kLocalTime{10};
inline constexpr Le16 kLocalDate{12};
inline constexpr Le32 kLocalCrc{14};
inline constexpr Le32 kLocalPacked{18};
inline constexpr Le32 kLocalUnpacked{22};
inline constexpr Le16 kLocalNameLength{26};
inline constexpr Le16 kLocalExtraLength{28};
inline constexpr std::size_t kLocalSize = 30;

// Central-directory entry; the name, the extra field and the comment follow.
inline constexpr Le16 kCentralMadeBy{4};
inline constexpr Le16 kCentralNeeded{6};
inline constexpr Le16 kCentralFlags{8};
inline constexpr Le16 kCentralMethod{10};
inline constexpr Le16 kCentralTime{12};
inline constexpr Le16 kCentralDate{14};
inline constexpr Le32 kCentralCrc{16};
inline constexpr Le32 kCentralPacked{20};
inline constexpr Le32 kCentralUnpacked{24};
inline constexpr Le16 kCentralNameLength{28};
inline constexpr Le16 kCentralExtraLength{30};
inline constexpr Le16 kCentralCommentLength{32};
inline constexpr Le16 kCentralDisk{34};
inline constexpr Le16 kCentralInternal{36};
inline constexpr Le32 kCentralExternal{38};  // the low byte: the DOS attribute
inline constexpr Le32 kCentralOffset{42};    // of the local header
inline constexpr std::size_t kCentralSize = 46;

// End-of-central-directory record; the archive comment follows.
inline constexpr Le16 kEndDisk{4};
inline constexpr Le16 kEndDirectoryDisk{6};
inline constexpr Le16 kEndDiskEntries{8};
inline constexpr Le16 kEndEntries{10};
inline constexpr Le32 kEndDirectorySize{12};
inline constexpr Le32 kEndDirectoryOffset{16};
inline constexpr Le16 kEndCommentLength{20};
inline constexpr std::size_t kEndSize = 22;
inline constexpr std::size_t kMaxComment = 0xFFFF;

}  // namespace qel::layout::zip
