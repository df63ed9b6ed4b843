// Length-limited Huffman codes, assigned canonically the way every LHA
// decoder rebuilds them from the code lengths alone: shorter codes first,
// and within one length in the order of the symbols.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qel::archivers::lzh {

// Code lengths for the frequencies, none longer than maxBits. Unused
// symbols get 0. When fewer than two symbols are used every length is 0:
// such a table is written as its single symbol instead.
std::vector<uint8_t> HuffmanLengths(std::span<const uint32_t> frequencies, int maxBits);

// The codes for the lengths (canonical; unused symbols get 0).
std::vector<uint16_t> HuffmanCodes(std::span<const uint8_t> lengths);

}  // namespace qel::archivers::lzh
