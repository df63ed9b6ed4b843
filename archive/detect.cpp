#include "archive/detect.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "archive/arc_names.h"
#include "archive/arc_state.h"
#include "platform/paths.h"

namespace qel {

namespace {

constexpr int64_t kMinArchiveSize = 26;
constexpr int64_t kBlockStep = 4096;
constexpr std::size_t kBlockRead = 4146;  // consecutive blocks overlap by 50 bytes
constexpr std::size_t kPositions = 4097;
constexpr int kSfxBlocks = 7;

constexpr std::size_t kGifRead = 4096;
constexpr std::size_t kGifMinimum = 100;

constexpr std::size_t kLzhNameMax = 79;
constexpr std::size_t kArcNameField = 13;
constexpr std::size_t kHypNameMax = 79;
constexpr uint8_t kArjFirstHeaderSize = 30;

// The bytes at one position of a block; past the data read they are zero.
class Window {
 public:
  Window(std::span<const uint8_t> data, std::size_t p) : data_(data), p_(p) {}
  uint8_t operator[](std::size_t x) const { return p_ + x < data_.size() ? data_[p_ + x] : 0; }
  uint16_t U16(std::size_t x) const {
    return static_cast<uint16_t>((*this)[x] | ((*this)[x + 1] << 8));
  }
  int32_t S32(std::size_t x) const {
    return static_cast<int32_t>(uint32_t{(*this)[x]} | (uint32_t{(*this)[x + 1]} << 8) |
                                (uint32_t{(*this)[x + 2]} << 16) |
                                (uint32_t{(*this)[x + 3]} << 24));
  }
  std::string Text(std::size_t x, std::size_t n) const {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>((*this)[x + i]);
    return text;
  }
  bool Matches(std::size_t x, std::string_view bytes) const {
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if ((*this)[x + i] != static_cast<uint8_t>(bytes[i])) return false;
    return true;
  }

 private:
  std::span<const uint8_t> data_;
  std::size_t p_;
};

bool SizesPlausible(int32_t packed, int32_t unpacked, int64_t fileSize) {
  return packed >= 0 && packed < fileSize && unpacked >= packed;
}

bool IsZoo(const Window& b) { return b.Matches(20, "\xDC\xA7\xC4\xFD"); }
bool IsMd(const Window& b) { return b.Matches(0, "MDmd"); }

bool IsLzh(const Window& b, int64_t fileSize) {
  if (b[2] != '-' || b[3] != 'l' || (b[4] != 'h' && b[4] != 'z') || b[6] != '-') return false;
  if (b[20] == 2) return true;
  std::size_t length = b[21];
  if (length > kLzhNameMax || !PassesNameTest(b.Text(22, length))) return false;
  // A level-1 packed size counts the extended headers too, so a small file
  // may have more packed bytes than unpacked ones.
  int32_t packed = b.S32(7);
  if (b[20] == 1) return packed >= 0 && packed < fileSize;
  return SizesPlausible(packed, b.S32(11), fileSize);
}

bool IsArc(const Window& b, int64_t fileSize) {
  if (b[0] != 0x1A || b[1] < 1 || b[1] > 11) return false;
  if (b[2] == '-' && b[3] == 'l' && b[6] == '-') return false;
  std::string field = b.Text(2, kArcNameField);
  std::size_t nul = field.find('\0');
  return nul != std::string::npos && PassesNameTest(field.substr(0, nul)) &&
         SizesPlausible(b.S32(15), b.S32(25), fileSize);
}

bool IsZip(const Window& b) {
  return b[0] == 'P' && b[1] == 'K' &&
         ((b[2] == 1 && b[3] == 2) || (b[2] == 3 && b[3] == 4) || (b[2] == 5 && b[3] == 6));
}

bool IsSqz(const Window& b) { return b.Matches(0, "HLSQZ") && b[6] <= 2 && b[7] < 8; }

// The first header size is 30 in early archives and larger from ARJ 2.5 on;
// it must lie within the basic header.
bool IsArj(const Window& b) {
  return b[0] == 0x60 && b[1] == 0xEA && b[4] >= kArjFirstHeaderSize && b[4] <= b.U16(2) &&
         b[7] <= 4 && b[9] <= 4 && b[10] <= 2;
}

bool IsHyp(const Window& b) {
  if (b[0] != 0x1A || !(b.Matches(1, "HP") || b.Matches(1, "ST"))) return false;
  if (b.S32(4) > b.S32(8)) return false;
  return PassesNameTest(b.Text(22, std::min<std::size_t>(b[21], kHypNameMax)));
}

// The signature table, in its order; the first test that passes decides.
Detected TestPosition(const Window& b, bool firstOfFile, int64_t fileSize, int64_t at) {
  auto found = [&](uint8_t format, int64_t offset) {
    return Detected{format, static_cast<int32_t>(offset)};
  };
  if (firstOfFile && IsZoo(b)) return found(kFormatZoo, 0);
  if (firstOfFile && IsMd(b)) return found(kFormatMd, 0);
  if (IsLzh(b, fileSize)) return found(kFormatLzh, at);
  if (IsArc(b, fileSize)) return found(kFormatArcPak, at);
  if (IsZip(b)) return found(kFormatZip, at);
  if (IsSqz(b)) return found(kFormatSqz, at + 8);
  if (IsArj(b)) return found(kFormatArj, at);
  if (IsHyp(b)) return found(kFormatHyp, at);
  return Detected{};
}

}  // namespace

Detected ScanSignatures(ByteSource& file, bool scanSfx) {
  if (file.Size() < kMinArchiveSize) return Detected{};
  std::array<uint8_t, kBlockRead> block;
  int blocks = scanSfx ? kSfxBlocks : 1;
  for (int k = 0; k < blocks; ++k) {
    block.fill(0);
    if (!file.Seek(kBlockStep * k)) return Detected{};
    int64_t got = file.Read(block);
    if (got <= 0) return Detected{};
    for (std::size_t p = 0; p < kPositions; ++p) {
      Window window(block, p);
      Detected hit = TestPosition(window, k == 0 && p == 0, file.Size(),
                                  kBlockStep * k + static_cast<int64_t>(p));
      if (hit.format != kNoFormat) return hit;
    }
  }
  return Detected{};
}

uint8_t DetectGif(ByteSource& file) {
  std::array<uint8_t, kGifRead> bytes;
  int64_t got = file.Read(bytes);
  if (got < static_cast<int64_t>(kGifMinimum)) return kNoFormat;
  std::string_view text = TextOf(std::span(bytes).first(static_cast<std::size_t>(got)));
  std::string signature = dos::DosUpper(text.substr(0, 6));
  if (signature != "GIF87A" && signature != "GIF89A") return kNoFormat;
  return text.find("GIFLITE") != std::string_view::npos ? kFormatGifLite : kFormatGif;
}

}  // namespace qel
