// MD archives: a chain of 122-byte headers, each followed by its packed data.
#pragma once

#include "archive/layout/le_bytes.h"

namespace qel::layout::md {

inline constexpr char kSignature[] = "MDmd";
inline constexpr std::size_t kSignatureSize = 4;
inline constexpr Le16 kHeaderLength{6};
inline constexpr Byte kMethod{24};
inline constexpr Le32 kUnpacked{25};
inline constexpr Le32 kPacked{29};
inline constexpr Byte kAttr{33};
inline constexpr Le32 kDateTime{35};      // DOS packed
inline constexpr std::size_t kName = 41;  // length-prefixed
inline constexpr std::size_t kNameMax = 12;
inline constexpr std::size_t kDirectory = 54;  // length-prefixed
inline constexpr std::size_t kDirectoryMax = 67;
inline constexpr std::size_t kHeaderSize = 122;

}  // namespace qel::layout::md
