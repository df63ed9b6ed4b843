// Little-endian byte strings for building archive fixtures from their layouts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/layout/le_bytes.h"

namespace qeltest {

class Bytes {
 public:
  Bytes& U8(uint32_t v) {
    text_ += static_cast<char>(v & 0xFF);
    return *this;
  }
  Bytes& U16(uint32_t v) {
    qel::layout::AppendLe16(text_, static_cast<uint16_t>(v));
    return *this;
  }
  Bytes& U32(uint32_t v) {
    qel::layout::AppendLe32(text_, v);
    return *this;
  }
  Bytes& Text(std::string_view t) {
    text_ += t;
    return *this;
  }
  // A text in a field of n bytes, NUL-padded (cut when longer).
  Bytes& Field(std::string_view t, std::size_t n) {
    text_ += std::string(t.substr(0, n)) + std::string(n - std::min(n, t.size()), '\0');
    return *this;
  }
  Bytes& Zeros(std::size_t n) { return Text(std::string(n, '\0')); }
  Bytes& Fill(std::size_t n, char c) { return Text(std::string(n, c)); }
  Bytes& Put(const Bytes& more) { return Text(more.str()); }

  std::size_t size() const { return text_.size(); }
  const std::string& str() const { return text_; }
  operator std::string() const { return text_; }

 private:
  std::string text_;
};

}  // namespace qeltest
