#include "archivers/lzh/mac_binary.h"

#include <algorithm>

namespace qel::archivers::lzh {
namespace {
constexpr std::size_t kHeader = 128;
}  // namespace

bool MacBinaryOutput::Write(std::span<const uint8_t> data) {
  if (head_.size() < kHeader) {
    std::size_t take = std::min(kHeader - head_.size(), data.size());
    head_.insert(head_.end(), data.begin(), data.begin() + take);
    data = data.subspan(take);
    if (head_.size() < kHeader) return true;
    if (DataForkAlone()) {
      left_ = BigEndian(83);
    } else if (!out_.Write(head_)) {
      return false;
    }
  }
  if (left_) {
    data = data.first(std::min<uint64_t>(*left_, data.size()));
    *left_ -= data.size();
  }
  return data.empty() || out_.Write(data);
}

bool MacBinaryOutput::Finish() {
  return head_.size() >= kHeader || head_.empty() || out_.Write(head_);
}

uint32_t MacBinaryOutput::BigEndian(std::size_t at) const {
  return uint32_t{head_[at]} << 24 | uint32_t{head_[at + 1]} << 16 | uint32_t{head_[at + 2]} << 8 |
         head_[at + 3];
}

bool MacBinaryOutput::DataForkAlone() const {
  uint64_t data = BigEndian(83);
  uint64_t padded = (data + kHeader - 1) / kHeader * kHeader;
  return head_[0] == 0 && head_[1] >= 1 && head_[1] <= 63 && head_[74] == 0 && head_[82] == 0 &&
         BigEndian(87) == 0 && size_ >= kHeader + data && size_ <= kHeader + padded;
}

}  // namespace qel::archivers::lzh
