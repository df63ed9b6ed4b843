// Little-endian fields, the way every archive format here stores its
// numbers. A field is a place in a header, and its width is its type's: a
// reader and a writer given the same field read and write the same bytes.
// A field at a place known only at run time is made on the spot: Le16{at}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qel::layout {

struct Byte {
  std::size_t at;

  constexpr std::size_t End() const { return at + 1; }  // the place just after it
  constexpr uint8_t Get(std::span<const uint8_t> b) const { return b[at]; }
  constexpr void Put(std::span<uint8_t> b, uint8_t v) const { b[at] = v; }
};

struct Le16 {
  std::size_t at;

  constexpr std::size_t End() const { return at + 2; }
  constexpr uint16_t Get(std::span<const uint8_t> b) const {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
  }
  constexpr void Put(std::span<uint8_t> b, uint16_t v) const {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  }
};

struct Le32 {
  std::size_t at;

  constexpr std::size_t End() const { return at + 4; }
  constexpr uint32_t Get(std::span<const uint8_t> b) const {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
  }
  // Sizes and offsets as the directory reader takes them: signed.
  constexpr int32_t Signed(std::span<const uint8_t> b) const {
    return static_cast<int32_t>(Get(b));
  }
  constexpr void Put(std::span<uint8_t> b, uint32_t v) const {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
};

struct Le64 {
  std::size_t at;

  constexpr std::size_t End() const { return at + 8; }
  constexpr uint64_t Get(std::span<const uint8_t> b) const {
    return uint64_t{Le32{at}.Get(b)} | uint64_t{Le32{at + 4}.Get(b)} << 32;
  }
  constexpr void Put(std::span<uint8_t> b, uint64_t v) const {
    Le32{at}.Put(b, static_cast<uint32_t>(v));
    Le32{at + 4}.Put(b, static_cast<uint32_t>(v >> 32));
  }
};

// For what is written front to back: the value appended to a byte string
// (a std::vector<uint8_t> or a std::string).
template <class Bytes>
void AppendLe16(Bytes& out, uint16_t v) {
  using Unit = typename Bytes::value_type;
  out.push_back(static_cast<Unit>(v & 0xFF));
  out.push_back(static_cast<Unit>(v >> 8));
}

template <class Bytes>
void AppendLe32(Bytes& out, uint32_t v) {
  AppendLe16(out, static_cast<uint16_t>(v));
  AppendLe16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace qel::layout
