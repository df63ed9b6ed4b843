// DWC archives: the directory at the end of the file, behind a trailer that
// ends in the letters "DWC".
#pragma once

#include "archive/layout/le_bytes.h"

namespace qel::layout::dwc {

inline constexpr char kMark[] = "DWC";
inline constexpr std::size_t kMarkSize = 3;

// The trailer, the mark its last three bytes.
inline constexpr Le16 kTrailerLength{0};
inline constexpr Byte kEntrySize{2};
inline constexpr Le32 kEntryCount{20};  // signed
inline constexpr std::size_t kTrailerSize = 27;

// A directory entry; the entries follow one another.
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kNameSize = 13;  // NUL-terminated
inline constexpr Le32 kUnpacked{13};
inline constexpr Le32 kTimeStamp{17};  // seconds since 1970, universal time
inline constexpr Le32 kPacked{21};
inline constexpr Le32 kDataPosition{25};
inline constexpr Byte kFlags{29};
inline constexpr std::size_t kEntryRead = 34;

}  // namespace qel::layout::dwc
