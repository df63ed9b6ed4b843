// The -lh5- encoder, checked by liblhasa's decoder.
#include "archivers/lzh/lh5_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "archivers/lzh/huffman.h"
#include "tests/archivers/lh5_decode.h"

namespace qeltest {
namespace {

using qel::archivers::lzh::EncodeOutcome;
using qel::archivers::lzh::Lh5Effort;
using qel::archivers::lzh::Lh5Encoder;

// The encoder's own account of a run beside the bytes it really handed out, so that the two can be
// compared.
struct Encoded {
  qel::archivers::lzh::EncodeResult result;
  std::vector<uint8_t> stream;
};

// Reads the data in pieces of `piece` bytes, as a file would come.
Encoded Encode(Lh5Encoder& encoder, const std::string& data, std::size_t piece = 5000) {
  std::size_t at = 0;
  Encoded e;
  e.result = encoder.Encode(
      [&](std::span<uint8_t> buffer) -> int64_t {
        // The smallest of the buffer, the piece and the rest. With 12,000 bytes, the default piece
        // and a large enough buffer the reads give 5,000, 5,000, 2,000 and then 0, which ends the
        // data.
        std::size_t n = std::min({buffer.size(), piece, data.size() - at});
        std::memcpy(buffer.data(), data.data() + at, n);
        at += n;
        return static_cast<int64_t>(n);
      },
      [&](std::span<const uint8_t> bytes) {
        e.stream.insert(e.stream.end(), bytes.begin(), bytes.end());
        // True asks for more; a false would stop the encoder.
        return true;
      });
  return e;
}

// Starts from a new encoder, so nothing carries over between calls. Tests about reuse or block
// limits call the other overload with an encoder they keep.
Encoded Encode(const std::string& data, Lh5Effort effort = Lh5Effort::kNormal) {
  Lh5Encoder encoder(effort);
  return Encode(encoder, data);
}

void ExpectRoundTrip(const std::string& label, const std::string& data, const Encoded& e) {
  EXPECT_EQ(e.result.outcome, EncodeOutcome::kDone) << label;
  EXPECT_EQ(e.result.bytesIn, data.size()) << label;
  EXPECT_EQ(e.result.bytesOut, e.stream.size()) << label;
  std::optional<std::string> decoded = LhaDecode("-lh5-", e.stream, data.size());
  // Leaves this function only, before the empty optional is read; the calling test goes on with
  // its next case.
  ASSERT_TRUE(decoded.has_value()) << label;
  // Compared inside EXPECT_TRUE, so that a failure prints the label and not up to a megabyte of
  // data.
  EXPECT_TRUE(*decoded == data) << label << ": decoded data differ";
}

// The unit must not be empty, or the loop would never reach the size. The last copy is cut to fit.
std::string Repeated(const std::string& unit, std::size_t size) {
  std::string s;
  while (s.size() < size) s += unit;
  s.resize(size);
  return s;
}

TEST(Lh5EncoderTest, RoundTripsThroughLhasa) {
  // Random bytes hold next to no repeats of their own, so the matches come from where the copies
  // are placed. In window + window the copy lies 8,192 bytes back, the farthest -lh5- can reach;
  // the added "z" makes that 8,193, one too far. A 256-byte unit repeated gives matches of 256,
  // the longest the format has, and the 3 extra bytes leave a short tail.
  std::string window = RandomBytes(8192, 7);
  struct Case {
    std::string label;
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"two bytes", "xy"},
      {"three equal bytes", "aaa"},
      {"short text", "hello, hello, hello world\n"},
      {"long run of zeros", std::string(1 << 20, '\0')},
      {"long run then a change", std::string(70000, 'a') + "b" + std::string(300, 'a')},
      {"every byte value", Repeated(RandomBytes(256, 3), 4096)},
      {"incompressible", RandomBytes(200000, 5)},
      {"text", SampleText(300000)},
      {"mixed", SampleText(20000) + RandomBytes(20000) + SampleText(20000, 2)},
      {"match at the window's far end", window + window},
      {"just beyond the window", window + "z" + window},
      {"longest matches", Repeated(RandomBytes(256, 9), 256 * 40 + 3)},
  };
  for (const Case& c : cases) {
    ExpectRoundTrip(c.label, c.data, Encode(c.data));
    ExpectRoundTrip(c.label + " (maximum)", c.data, Encode(c.data, Lh5Effort::kMaximum));
  }
}

TEST(Lh5EncoderTest, MatchesReachTheWholeWindow) {
  std::string window = RandomBytes(8192, 11);
  // The repeat lies exactly 8,192 bytes back: it costs a few dozen bytes, not 8 KiB.
  Encoded e = Encode(window + window);
  // The limit is 8,192 + 409 = 8,601 bytes. An encoder that missed the far match would spend about
  // 8,192 more on the second half, as random bytes do not shrink.
  EXPECT_LT(e.stream.size(), 8192u + 8192u / 20);
  ExpectRoundTrip("window", window + window, e);
}

TEST(Lh5EncoderTest, CompressesRunsAndText) {
  Encoded zeros = Encode(std::string(1 << 20, '\0'));
  // A run of 1,048,576 bytes is about 4,096 matches of 256. Even at a bit for each that is some
  // 512 bytes, so the limit leaves room for block headers.
  EXPECT_LT(zeros.stream.size(), 2000u);
  std::string text = SampleText(500000);
  Encoded normal = Encode(text);
  Encoded maximum = Encode(text, Lh5Effort::kMaximum);
  EXPECT_LT(normal.stream.size(), text.size() * 35 / 100);
  // More effort may find nothing better, so equal sizes pass; a larger stream does not.
  EXPECT_LE(maximum.stream.size(), normal.stream.size());
}

TEST(Lh5EncoderTest, BlockBoundariesAnywhere) {
  // Text, one long run and noise, 48,000 bytes in all, so that small blocks end among literals as
  // well as among matches. The largest limit, 65,535, is the most the format's 16-bit block count
  // can hold.
  std::string data = SampleText(40000) + std::string(5000, 'q') + RandomBytes(3000);
  for (std::size_t limit : {1u, 2u, 3u, 17u, 1000u, 65535u}) {
    Lh5Encoder encoder;
    encoder.SetBlockLimit(limit);
    ExpectRoundTrip("block limit " + std::to_string(limit), data, Encode(encoder, data));
  }
  // A block of a single code, the literal or match tables then holding one symbol.
  for (std::string data1 : {std::string("a"), std::string(300, 'b'), std::string("abababab")}) {
    Lh5Encoder encoder;
    encoder.SetBlockLimit(1);
    ExpectRoundTrip("one code a block", data1, Encode(encoder, data1));
  }
}

TEST(Lh5EncoderTest, OneEncoderServesManyMembers) {
  Lh5Encoder encoder;
  std::string a = SampleText(30000, 4);
  // The first 10,000 bytes are the same as in a, which tempts an encoder that kept its old window.
  // LhaDecode starts empty for each stream, so a match reaching back into the earlier member would
  // decode to something else.
  std::string b = a.substr(0, 10000) + SampleText(5000, 8);
  // b repeats a: matches must never reach back into an earlier member.
  for (const std::string* data : {&a, &b, &a, &b})
    ExpectRoundTrip("member", *data, Encode(encoder, *data, 777));
}

TEST(Lh5EncoderTest, StopsWhenTheOutputIsRefusedAndReportsReadErrors) {
  Lh5Encoder encoder;
  std::string data = RandomBytes(300000);
  std::size_t written = 0;
  auto source = [&, at = std::size_t{0}](std::span<uint8_t> buffer) mutable -> int64_t {
    std::size_t n = std::min(buffer.size(), data.size() - at);
    std::memcpy(buffer.data(), data.data() + at, n);
    at += n;
    return static_cast<int64_t>(n);
  };
  auto result = encoder.Encode(source, [&](std::span<const uint8_t> bytes) {
    written += bytes.size();
    // Refuses once 50,000 bytes have come. With 300,000 random bytes to pack that happens well
    // before the end, so bytesIn below the full size shows that reading stopped too.
    return written < 50000;
  });
  EXPECT_EQ(result.outcome, EncodeOutcome::kStopped);
  EXPECT_LT(result.bytesIn, data.size());

  bool first = true;
  result = encoder.Encode(
      [&](std::span<uint8_t> buffer) -> int64_t {
        // The first read gives 100 good bytes and the second fails, so the error strikes when the
        // encoder already holds data.
        if (!first) return -1;
        first = false;
        std::memset(buffer.data(), 'x', 100);
        return 100;
      },
      [](std::span<const uint8_t>) { return true; });
  EXPECT_EQ(result.outcome, EncodeOutcome::kReadError);
  // The encoder is whole again for the next member.
  ExpectRoundTrip("after the failures", SampleText(9000), Encode(encoder, SampleText(9000)));
}

TEST(HuffmanTest, LengthsStayWithinTheLimitAndFillTheCode) {
  // Fibonacci weights make a tree as deep as there are symbols.
  std::vector<uint32_t> frequencies(40);
  // The weights run 1, 1, 2, 3, 5 and so on, never falling, which the order check below relies on.
  // The last two are held at 50,000,000, and the total, about 202 million, fits 32 bits.
  uint32_t a = 1, b = 1;
  for (uint32_t& f : frequencies) {
    f = a;
    uint32_t c = a + b;
    a = b;
    b = c > 50000000 ? 50000000 : c;
  }
  // An unused symbol must get length 0 and no code; the loops below stop short of it.
  frequencies.push_back(0);
  for (int limit : {16, 9}) {
    std::vector<uint8_t> lengths = qel::archivers::lzh::HuffmanLengths(frequencies, limit);
    // Adds up the share of the code space each symbol takes: lengths 1, 2 and 2 give 0.5 + 0.25 +
    // 0.25 = 1. More than 1 could not be decoded, less would waste bits. Such powers of two add up
    // exactly in a double.
    double kraft = 0;
    for (std::size_t s = 0; s + 1 < frequencies.size(); ++s) {
      EXPECT_GE(lengths[s], 1);
      EXPECT_LE(lengths[s], limit);
      kraft += 1.0 / double(1u << lengths[s]);
    }
    EXPECT_EQ(lengths.back(), 0);
    EXPECT_DOUBLE_EQ(kraft, 1.0) << limit;
    // Heavier symbols never get longer codes.
    for (std::size_t s = 1; s + 1 < frequencies.size(); ++s) EXPECT_LE(lengths[s], lengths[s - 1]);
  }
  // A lone used symbol gets length 0 just like the unused ones, so the lengths alone do not tell
  // which symbol it was.
  EXPECT_EQ(qel::archivers::lzh::HuffmanLengths(std::vector<uint32_t>{0, 5, 0}, 16),
            (std::vector<uint8_t>{0, 0, 0}));
}

}  // namespace
}  // namespace qeltest
