#include "archivers/lzh/lh5_encoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archivers/lzh/bit_writer.h"
#include "archivers/lzh/lh5_block.h"

namespace qel::archivers::lzh {

namespace {

constexpr int64_t kDictionary = int64_t{1} << kDictionaryBits;
constexpr std::size_t kBufferSize = std::size_t{1} << 17;
constexpr int kHashBits = 15;
constexpr std::size_t kChainSize = 2 * kDictionary;  // older links are never read
constexpr int64_t kNoPosition = -1;
constexpr std::size_t kOutputChunk = std::size_t{1} << 15;
// A 3-byte match this far back costs more bits than three literals.
constexpr int kTooFar = 4096;

// The search parameters, as gzip tunes its levels: stop looking at a match
// of `nice` bytes, look less hard after one of `good`, and look ahead one
// byte (lazy matching) only after a match shorter than `lazy`.
struct SearchLimits {
  int chain;
  int good;
  int lazy;
  int nice;
};

SearchLimits LimitsFor(Lh5Effort effort) {
  if (effort == Lh5Effort::kMaximum) return {4096, 64, kMaxMatch, kMaxMatch};
  return {256, 32, 128, 128};
}

uint32_t HashAt(const uint8_t* p) {
  uint32_t key = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  return (key * 2654435761u) >> (32 - kHashBits);
}

// The common length of a and b, at most `limit`.
int CommonLength(const uint8_t* a, const uint8_t* b, int limit) {
  int n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + __builtin_ctzll(x ^ y) / 8;
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

struct Lh5Encoder::State {
  SearchLimits limits;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(kBufferSize);
  std::vector<int64_t> head = std::vector<int64_t>(std::size_t{1} << kHashBits, kNoPosition);
  std::vector<int64_t> chain = std::vector<int64_t>(kChainSize, kNoPosition);
  int64_t bufferStart = 0;  // the stream position of buffer[0]
  std::size_t filled = 0;
  int64_t memberStart = 0;  // positions before it belong to earlier members
  bool atEnd = false;
  bool readFailed = false;
  Lh5Block block;
  BitWriter bits;
  EncodeResult result;
  const ReadInput* read = nullptr;
  const WriteOutput* write = nullptr;

  int64_t End() const { return bufferStart + static_cast<int64_t>(filled); }
  const uint8_t* At(int64_t pos) const {
    return buffer.data() + static_cast<std::size_t>(pos - bufferStart);
  }

  // Keeps at least a full match and its hash bytes ahead of pos, sliding the
  // buffer down when it is full (the window behind pos stays).
  void Fill(int64_t pos) {
    while (!atEnd && End() - pos < kMaxMatch + kMinMatch) {
      if (filled == buffer.size()) {
        int64_t keep = std::max(bufferStart, pos - kDictionary - 1);
        std::size_t drop = static_cast<std::size_t>(keep - bufferStart);
        std::memmove(buffer.data(), buffer.data() + drop, filled - drop);
        filled -= drop;
        bufferStart = keep;
      }
      int64_t got = (*read)(std::span(buffer).subspan(filled));
      if (got < 0) readFailed = true;
      if (got <= 0) {
        atEnd = true;
        break;
      }
      filled += static_cast<std::size_t>(got);
      result.bytesIn += static_cast<uint64_t>(got);
    }
  }

  // Enters pos in its hash chain and returns the previous position with the
  // same hash (kNoPosition when there is none in this member).
  int64_t Insert(int64_t pos) {
    if (End() - pos < kMinMatch) return kNoPosition;
    int64_t& slot = head[HashAt(At(pos))];
    int64_t previous = slot;
    chain[static_cast<std::size_t>(pos) % kChainSize] = previous;
    slot = pos;
    return previous >= memberStart ? previous : kNoPosition;
  }

  // The longest match for pos along the chain from `candidate` that is
  // longer than `better`; its length (0 for none) and distance.
  int Longest(int64_t pos, int64_t candidate, int better, int& distance) {
    int limit = static_cast<int>(std::min<int64_t>(kMaxMatch, End() - pos));
    int best = std::max(better, kMinMatch - 1);
    if (best >= limit) return 0;
    int tries = better >= limits.good ? limits.chain / 4 : limits.chain;
    const uint8_t* here = At(pos);
    int found = 0;
    while (candidate >= memberStart && candidate >= pos - kDictionary && tries-- > 0) {
      const uint8_t* there = At(candidate);
      if (there[best] == here[best]) {
        int length = CommonLength(here, there, limit);
        if (length > best) {
          best = length;
          found = length;
          distance = static_cast<int>(pos - candidate);
          if (length >= limits.nice || length >= limit) break;
        }
      }
      int64_t next = chain[static_cast<std::size_t>(candidate) % kChainSize];
      if (next >= candidate) break;
      candidate = next;
    }
    return found;
  }

  bool Flush(bool all) {
    if (all) bits.Flush();
    if (bits.bytes().empty() || (!all && bits.bytes().size() < kOutputChunk)) return true;
    result.bytesOut += bits.bytes().size();
    bool taken = (*write)(bits.bytes());
    bits.Clear();
    return taken;
  }

  bool Literal(uint8_t byte) {
    block.AddLiteral(byte);
    return BlockDone();
  }
  bool Match(int length, int distance) {
    block.AddMatch(length, distance);
    return BlockDone();
  }
  bool BlockDone() {
    if (!block.full()) return true;
    block.Write(bits);
    return Flush(false);
  }

  bool Run();
};

// Lazy matching: a match found at pos is taken only when the match at
// pos + 1 is no longer; otherwise pos goes out as a literal.
bool Lh5Encoder::State::Run() {
  int64_t pos = bufferStart;
  int previousLength = 0;
  int previousDistance = 0;
  bool pendingLiteral = false;
  for (;;) {
    Fill(pos);
    if (End() - pos <= 0) break;
    int64_t candidate = Insert(pos);
    int length = 0;
    int distance = 0;
    if (candidate != kNoPosition && previousLength < limits.lazy) {
      length = Longest(pos, candidate, previousLength, distance);
      if (length == kMinMatch && distance > kTooFar) length = 0;
    }
    if (previousLength >= kMinMatch && length <= previousLength) {
      if (!Match(previousLength, previousDistance)) return false;
      int64_t end = pos - 1 + previousLength;
      for (int64_t p = pos + 1; p < end; ++p) Insert(p);
      pos = end;
      pendingLiteral = false;
      previousLength = 0;
      continue;
    }
    if (pendingLiteral && !Literal(*At(pos - 1))) return false;
    pendingLiteral = true;
    previousLength = length;
    previousDistance = distance;
    ++pos;
  }
  if (pendingLiteral && !Literal(*At(pos - 1))) return false;
  block.Write(bits);
  return Flush(true);
}

Lh5Encoder::Lh5Encoder(Lh5Effort effort) : state_(std::make_unique<State>()) {
  state_->limits = LimitsFor(effort);
}

Lh5Encoder::~Lh5Encoder() = default;

void Lh5Encoder::SetBlockLimit(std::size_t codes) {
  state_->block.SetLimit(std::clamp<std::size_t>(codes, 1, kMaxBlockCodes));
}

EncodeResult Lh5Encoder::Encode(const ReadInput& read, const WriteOutput& write) {
  State& s = *state_;
  // Positions go on growing from member to member, so the hash chains of
  // earlier members need no clearing: they lie before memberStart.
  s.bufferStart = s.End() + kDictionary;
  s.memberStart = s.bufferStart;
  s.filled = 0;
  s.atEnd = false;
  s.readFailed = false;
  s.result = {};
  s.read = &read;
  s.write = &write;
  s.bits = BitWriter();
  s.block.Clear();
  bool finished = s.Run();
  if (s.readFailed)
    s.result.outcome = EncodeOutcome::kReadError;
  else if (!finished)
    s.result.outcome = EncodeOutcome::kStopped;
  return s.result;
}

}  // namespace qel::archivers::lzh
