#include "archivers/lzh/lh5_block.h"

#include <span>

#include "archivers/lzh/huffman.h"

namespace qel::archivers::lzh {

namespace {

constexpr int kMaxCodeBits = 16;
constexpr int kLengthCodes = 16 + 3;   // NT: lengths 0 to 16 and three zero-run codes
constexpr int kLengthCountBits = 5;    // TBIT
constexpr int kLiteralCountBits = 9;   // CBIT
constexpr int kPositionCountBits = 4;  // PBIT for -lh5-
constexpr int kLengthSpecial = 3;      // after the third length, a 2-bit run of zeros

struct Table {
  std::vector<uint8_t> lengths;
  std::vector<uint16_t> codes;
  int single = -1;  // the only symbol used, when there is just one

  void Put(BitWriter& out, int symbol) const {
    out.Put(lengths[static_cast<std::size_t>(symbol)], codes[static_cast<std::size_t>(symbol)]);
  }
};

Table MakeTable(std::span<const uint32_t> frequencies) {
  Table t;
  t.lengths = HuffmanLengths(frequencies, kMaxCodeBits);
  t.codes = HuffmanCodes(t.lengths);
  int used = 0;
  for (std::size_t s = 0; s < frequencies.size(); ++s)
    if (frequencies[s] != 0) {
      ++used;
      t.single = static_cast<int>(s);
    }
  if (used > 1) t.single = -1;
  if (used == 0) t.single = 0;
  return t;
}

// Zero runs in the literal lengths become codes 0 (one zero), 1 (3 to 18
// zeros, 4 more bits) and 2 (20 or more, 9 more bits); a length k is code k + 2.
// `emit(code, extraBits, extra)` receives them in order.
template <class Emit>
void RunLengthCodes(std::span<const uint8_t> lengths, Emit emit) {
  std::size_t n = lengths.size();
  while (n > 0 && lengths[n - 1] == 0) --n;
  std::size_t i = 0;
  while (i < n) {
    int k = lengths[i++];
    if (k != 0) {
      emit(k + 2, 0, 0);
      continue;
    }
    int count = 1;
    while (i < n && lengths[i] == 0) {
      ++i;
      ++count;
    }
    if (count <= 2) {
      for (int z = 0; z < count; ++z) emit(0, 0, 0);
    } else if (count <= 18) {
      emit(1, 4, count - 3);
    } else if (count == 19) {
      emit(0, 0, 0);
      emit(1, 4, 15);
    } else {
      emit(2, kLiteralCountBits, count - 20);
    }
  }
}

std::size_t UsedLength(std::span<const uint8_t> lengths) {
  std::size_t n = lengths.size();
  while (n > 0 && lengths[n - 1] == 0) --n;
  return n;
}

// A table of short code lengths: 3 bits each up to 6, then one more 1 bit
// per step above 6 and a closing 0.
void WriteShortLengths(BitWriter& out, const Table& t, int countBits, int special) {
  if (t.single >= 0) {
    out.Put(countBits, 0);
    out.Put(countBits, static_cast<uint32_t>(t.single));
    return;
  }
  std::size_t n = UsedLength(t.lengths);
  out.Put(countBits, static_cast<uint32_t>(n));
  std::size_t i = 0;
  while (i < n) {
    int k = t.lengths[i++];
    if (k <= 6)
      out.Put(3, static_cast<uint32_t>(k));
    else
      out.Put(k - 3, (1u << (k - 3)) - 2);
    if (static_cast<int>(i) == special) {
      while (i < 6 && t.lengths[i] == 0) ++i;
      out.Put(2, static_cast<uint32_t>(i - kLengthSpecial));
    }
  }
}

void WriteLiteralLengths(BitWriter& out, const Table& literals, const Table& lengthCodes) {
  if (literals.single >= 0) {
    out.Put(kLiteralCountBits, 0);
    out.Put(kLiteralCountBits, static_cast<uint32_t>(literals.single));
    return;
  }
  out.Put(kLiteralCountBits, static_cast<uint32_t>(UsedLength(literals.lengths)));
  RunLengthCodes(literals.lengths, [&](int code, int extraBits, int extra) {
    lengthCodes.Put(out, code);
    out.Put(extraBits, static_cast<uint32_t>(extra));
  });
}

}  // namespace

void Lh5Block::AddMatch(int length, int distance) {
  uint16_t symbol = static_cast<uint16_t>(length + 256 - kMinMatch);
  uint16_t position = static_cast<uint16_t>(distance - 1);
  ++literalFrequency_[symbol];
  ++positionFrequency_[static_cast<std::size_t>(PositionCode(position))];
  codes_.push_back({symbol, position});
}

void Lh5Block::Clear() {
  codes_.clear();
  literalFrequency_.fill(0);
  positionFrequency_.fill(0);
}

void Lh5Block::Write(BitWriter& out) {
  if (codes_.empty()) return;
  Table literals = MakeTable(literalFrequency_);
  Table positions = MakeTable(positionFrequency_);

  std::array<uint32_t, kLengthCodes> lengthFrequency{};
  if (literals.single < 0)
    RunLengthCodes(literals.lengths, [&](int code, int, int) { ++lengthFrequency[code]; });
  Table lengthCodes = MakeTable(lengthFrequency);

  out.Put(16, static_cast<uint32_t>(codes_.size()));
  WriteShortLengths(out, lengthCodes, kLengthCountBits, kLengthSpecial);
  WriteLiteralLengths(out, literals, lengthCodes);
  WriteShortLengths(out, positions, kPositionCountBits, -1);

  for (const Code& c : codes_) {
    literals.Put(out, c.symbol);
    if (c.symbol < 256) continue;
    int code = PositionCode(c.position);
    positions.Put(out, code);
    if (code > 1) out.Put(code - 1, c.position);
  }
  Clear();
}

}  // namespace qel::archivers::lzh
