// Bits written most significant first, as the LZH bit streams hold them.
#pragma once

#include <cstdint>
#include <vector>

namespace qel::archivers::lzh {

class BitWriter {
 public:
  // Appends the low `count` bits of `value` (count at most 24).
  void Put(int count, uint32_t value) {
    if (count == 0) return;
    pending_ = (pending_ << count) | (value & ((1u << count) - 1));
    pendingBits_ += count;
    while (pendingBits_ >= 8) {
      pendingBits_ -= 8;
      bytes_.push_back(static_cast<uint8_t>(pending_ >> pendingBits_));
    }
    pending_ &= (1u << pendingBits_) - 1;
  }

  // Pads the last byte with zero bits.
  void Flush() {
    if (pendingBits_ > 0) Put(8 - pendingBits_, 0);
  }

  // The whole bytes written so far; the caller takes them away with Clear.
  std::vector<uint8_t>& bytes() { return bytes_; }
  void Clear() { bytes_.clear(); }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t pending_ = 0;
  int pendingBits_ = 0;
};

}  // namespace qel::archivers::lzh
