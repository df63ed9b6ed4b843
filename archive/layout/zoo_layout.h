// ZOO archives: an archive header pointing to a chain of directory entries,
// each pointing to the next; an entry whose next pointer is 0 ends it.
#pragma once

#include "archive/layout/le_bytes.h"

namespace qel::layout::zoo {

inline constexpr uint32_t kTagValue = 0xFDC4A7DC;  // the bytes DC A7 C4 FD

// The archive header, after a 20-byte text.
inline constexpr Le32 kArchiveTag{20};
inline constexpr Le32 kFirstEntry{24};
inline constexpr Le32 kArchiveCheck{28};
inline constexpr Le16 kArchiveVersion{32};
inline constexpr std::size_t kArchiveHeaderSize = 34;

// A directory entry.
inline constexpr Le32 kTag{0};
inline constexpr Byte kEntryType{4};
inline constexpr Byte kMethod{5};
inline constexpr Le32 kNext{6};
inline constexpr Le32 kDataPosition{10};
inline constexpr Le16 kDate{14};
inline constexpr Le16 kTime{16};
inline constexpr Le16 kCrc{18};
inline constexpr Le32 kUnpacked{20};
inline constexpr Le32 kPacked{24};
inline constexpr Le16 kVersion{28};
inline constexpr Byte kDeleted{30};  // 1: deleted
inline constexpr Byte kStructure{31};
inline constexpr Le32 kCommentPosition{32};  // 0: no comment
inline constexpr Le16 kCommentLength{36};
inline constexpr std::size_t kShortName = 38;
inline constexpr std::size_t kShortNameSize = 13;  // NUL-terminated
inline constexpr Le16 kVariableLength{51};         // signed
inline constexpr Byte kTimeZone{53};
inline constexpr Le16 kEntryCrc{54};
inline constexpr std::size_t kEntrySize = 56;

// The variable part that follows an entry: the lengths N of the long name
// and D of the directory (each counting its NUL), the two texts, and the id
// of the system that wrote them.
inline constexpr Byte kLongNameLength{0};
inline constexpr Byte kDirectoryLength{1};
inline constexpr std::size_t kLongName = 2;

}  // namespace qel::layout::zoo
