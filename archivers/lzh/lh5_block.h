// One -lh5- block: the codes of up to 65,535 literals and matches, written
// after the three Huffman tables the block is coded with (the table of the
// code-length codes, the literal/length table and the position table).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "archivers/lzh/bit_writer.h"

namespace qel::archivers::lzh {

inline constexpr int kDictionaryBits = 13;  // -lh5-: an 8 KiB window
inline constexpr int kMinMatch = 3;
inline constexpr int kMaxMatch = 256;
inline constexpr int kLiteralCodes = 256 + kMaxMatch + 1 - kMinMatch;  // NC: 510
inline constexpr int kPositionCodes = kDictionaryBits + 1;             // NP: 14
inline constexpr int kMaxBlockCodes = 65535;

class Lh5Block {
 public:
  void AddLiteral(uint8_t byte) {
    ++literalFrequency_[byte];
    codes_.push_back({byte, 0});
  }
  // distance: 1 to 8192 bytes back.
  void AddMatch(int length, int distance);

  std::size_t size() const { return codes_.size(); }
  bool full() const { return codes_.size() >= limit_; }
  void SetLimit(std::size_t codes) { limit_ = codes; }

  // Writes the block and empties it; nothing when it is empty.
  void Write(BitWriter& out);
  // Drops the codes gathered so far.
  void Clear();

 private:
  struct Code {
    uint16_t symbol;    // a byte, or 253 + match length
    uint16_t position;  // distance - 1, for matches
  };

  std::vector<Code> codes_;
  std::array<uint32_t, kLiteralCodes> literalFrequency_{};
  std::array<uint32_t, kPositionCodes> positionFrequency_{};
  std::size_t limit_ = 16384;
};

// The position code of distance - 1: its bit length.
inline int PositionCode(uint32_t position) {
  int bits = 0;
  while (position != 0) {
    position >>= 1;
    ++bits;
  }
  return bits;
}

}  // namespace qel::archivers::lzh
