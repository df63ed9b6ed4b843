// Decoding -lh?- streams with liblhasa, to check what our encoder writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qeltest {

// The stream decoded to `length` bytes; none when liblhasa gives fewer.
std::optional<std::string> LhaDecode(const std::string& method, const std::vector<uint8_t>& stream,
                                     std::size_t length);

// Text that compresses the way prose does: words of a small vocabulary in
// random order, with punctuation and line breaks.
std::string SampleText(std::size_t size, uint32_t seed = 1);
// Bytes that do not compress.
std::string RandomBytes(std::size_t size, uint32_t seed = 1);

}  // namespace qeltest
