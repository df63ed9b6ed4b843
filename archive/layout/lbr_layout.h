// LBR libraries: a table of 32-byte slots at the start of the file; the
// first slot describes the table itself, the others its members. Sizes and
// places count 128-byte sectors.
#pragma once

#include "archive/layout/le_bytes.h"

namespace qel::layout::lbr {

inline constexpr std::size_t kSlotSize = 32;
inline constexpr std::size_t kSectorSize = 128;
inline constexpr Byte kStatus{0};  // 0: active
inline constexpr std::size_t kName = 1;
inline constexpr std::size_t kNameSize = 8;  // blank-padded
inline constexpr std::size_t kExtension = 9;
inline constexpr std::size_t kExtensionSize = 3;
inline constexpr Le16 kIndex{12};   // the member's first sector
inline constexpr Le16 kLength{14};  // in sectors
inline constexpr Le16 kCrc{16};
inline constexpr Le16 kCreationDate{18};  // days counted from 1978-01-01 = 1
inline constexpr Le16 kChangeDate{20};
inline constexpr Le16 kCreationTime{22};  // DOS packed
inline constexpr Le16 kChangeTime{24};
inline constexpr Byte kPadCount{26};  // bytes of the last sector not in the member

}  // namespace qel::layout::lbr
