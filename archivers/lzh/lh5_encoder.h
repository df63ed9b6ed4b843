// The -lh5- compressor: LZSS over an 8 KiB window (matches of 3 to 256
// bytes), coded in blocks of Huffman codes. One encoder serves any number of
// members one after the other; it keeps its tables between them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace qel::archivers::lzh {

// How hard the match search tries.
enum class Lh5Effort { kNormal, kMaximum };

// Fills up to buffer.size() bytes; 0 at the end of the data, -1 on an error.
using ReadInput = std::function<int64_t(std::span<uint8_t>)>;
// Takes the next bytes of the stream; false stops the encoding.
using WriteOutput = std::function<bool(std::span<const uint8_t>)>;

enum class EncodeOutcome { kDone, kStopped, kReadError };

struct EncodeResult {
  EncodeOutcome outcome = EncodeOutcome::kDone;
  uint64_t bytesIn = 0;
  uint64_t bytesOut = 0;
};

class Lh5Encoder {
 public:
  explicit Lh5Encoder(Lh5Effort effort = Lh5Effort::kNormal);
  ~Lh5Encoder();
  Lh5Encoder(const Lh5Encoder&) = delete;
  Lh5Encoder& operator=(const Lh5Encoder&) = delete;

  // Compresses everything `read` gives into one -lh5- stream. A write that
  // answers false ends it at once with kStopped; a read error with kReadError.
  EncodeResult Encode(const ReadInput& read, const WriteOutput& write);

  // The number of codes per block (tests use it to make many blocks).
  void SetBlockLimit(std::size_t codes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace qel::archivers::lzh
