// ARC archives: member headers marked 1A hex, each followed by its packed
// data, ended by 1A 00; PAK appends extended records marked FE hex, ended by
// one of type 0. Offsets are from a header's marker.
#pragma once

#include "archive/layout/le_bytes.h"

namespace qel::layout::arc {

inline constexpr Byte kMarker{0};
inline constexpr uint8_t kMemberMarker = 0x1A;
inline constexpr Byte kMethod{1};  // 0 after the last member: the end marker
inline constexpr std::size_t kName = 2;
inline constexpr std::size_t kNameSize = 13;  // NUL-terminated
inline constexpr Le32 kPacked{15};
inline constexpr Le16 kDate{19};
inline constexpr Le16 kTime{21};
inline constexpr Le16 kCrc{23};
inline constexpr Le32 kUnpacked{25};
inline constexpr std::size_t kHeaderSize = 29;
// The old method 1 has a header without the unpacked size.
inline constexpr uint8_t kOldMethod = 1;
inline constexpr std::size_t kOldHeaderSize = 25;
inline constexpr std::size_t kEndMarkerSize = 2;

// A PAK extended record.
inline constexpr uint8_t kRecordMarker = 0xFE;
inline constexpr Byte kRecordType{1};   // 0 ends the records
inline constexpr Le16 kRecordValue{2};  // for a comment: 0 the archive's, else a file's
inline constexpr Le32 kRecordLength{4};
inline constexpr std::size_t kRecordSize = 8;  // the data follows
inline constexpr uint8_t kCommentRecord = 1;
inline constexpr uint8_t kPathRecord = 2;
inline constexpr uint8_t kSecurityRecord = 3;
inline constexpr uint8_t kErrorCorrectionRecord = 4;

}  // namespace qel::layout::arc
