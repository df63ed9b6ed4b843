// What MacLHA wrote: a file as MacBinary, a header of 128 bytes (version
// 0, a name of 1 to 63 characters, zeros at 74 and 82, the lengths of the
// data and resource forks big-endian at 83 and 87), then each fork padded
// to 128 bytes. A file with no resource fork unpacks to its data fork
// alone, as lhasa unpacks it; data that is no such header passes as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "archivers/engine.h"

namespace qel::archivers::lzh {

class MacBinaryOutput final : public MemberOutput {
 public:
  // `size`: the member's whole length, header and padding included.
  MacBinaryOutput(MemberOutput& out, uint64_t size) : out_(out), size_(size) {}

  bool Write(std::span<const uint8_t> data) override;
  // After the last Write: data shorter than a header passes as it is.
  bool Finish();

 private:
  uint32_t BigEndian(std::size_t at) const;
  bool DataForkAlone() const;

  MemberOutput& out_;
  uint64_t size_;
  std::vector<uint8_t> head_;
  std::optional<uint64_t> left_;  // the data fork's bytes still to pass on
};

}  // namespace qel::archivers::lzh
