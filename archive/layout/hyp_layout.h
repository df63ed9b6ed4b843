// HYP archives: member headers, each followed by its data, to the end of the
// file; there is no end marker. Offsets are from the header's first byte.
#pragma once

#include "archive/layout/le_bytes.h"

namespace qel::layout::hyp {

inline constexpr Byte kMarker{0};
inline constexpr uint8_t kMarkerValue = 0x1A;
inline constexpr std::size_t kSignature = 1;  // two letters, one of:
inline constexpr std::size_t kSignatureSize = 2;
inline constexpr char kStoredSignature[] = "ST";
inline constexpr char kPackedSignature[] = "HP";
inline constexpr Byte kVersion{3};
inline constexpr Le32 kPacked{4};
inline constexpr Le32 kUnpacked{8};
inline constexpr Le32 kTime{12};  // DOS packed
inline constexpr Le32 kCrc{16};
inline constexpr Byte kAttr{20};
inline constexpr Byte kNameLength{21};
inline constexpr std::size_t kFixedSize = 22;  // the name follows, then the data

}  // namespace qel::layout::hyp
