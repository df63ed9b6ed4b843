/*
 * Serves small reads from one buffered block and asks DOS for more only when the position leaves
 * it. Seek and Skip merely change position_; Read compares that with the buffered range and calls
 * Fill, which alone moves the DOS file pointer.
 */
#include "archive/byte_source.h"

#include <algorithm>
#include <cstring>

namespace qel {

namespace {
constexpr int64_t kMaxOffset = INT32_MAX;
}

bool ByteSource::Attach(dos::FileHandle handle) {
  auto size = dos::FileSizeOfHandle(handle);
  if (!size.ok()) return false;
  handle_ = handle;
  open_ = true;
  size_ = size.value;
  position_ = 0;
  // Unknown, so the first Fill seeks rather than trusting where the handle stands.
  hostPosition_ = -1;
  bufferStart_ = 0;
  bufferLength_ = 0;
  return true;
}

void ByteSource::Close() {
  if (open_) dos::Files().Close(handle_);
  open_ = false;
  size_ = 0;
  position_ = 0;
  bufferLength_ = 0;
}

bool ByteSource::Seek(int64_t position) {
  // A position past the end of the file is accepted; the next read there returns 0 bytes.
  if (position < 0 || position > kMaxOffset) return false;
  position_ = position;
  return true;
}

// Loads the block that starts at the current position.
bool ByteSource::Fill() {
  bufferStart_ = position_;
  bufferLength_ = 0;
  // Success with an empty buffer is how Read learns of the end of the file.
  if (position_ >= size_) return true;
  dos::FileSystem& files = dos::Files();
  // Blocks read in sequence need no seek.
  if (hostPosition_ != position_) {
    auto moved = files.Seek(handle_, static_cast<int32_t>(position_), dos::SeekOrigin::kStart);
    if (!moved.ok()) {
      hostPosition_ = -1;
      return false;
    }
  }
  auto got = files.Read(handle_, buffer_);
  if (!got.ok()) {
    hostPosition_ = -1;
    return false;
  }
  bufferLength_ = std::min<uint32_t>(got.value, kBlockSize);
  hostPosition_ = position_ + bufferLength_;
  return true;
}

int64_t ByteSource::Read(std::span<uint8_t> out) {
  if (!open_) return -1;
  std::size_t done = 0;
  while (done < out.size()) {
    int64_t offset = position_ - bufferStart_;
    if (offset < 0 || offset >= bufferLength_) {
      // An error discards the count of bytes already copied, though position_ has moved past them.
      if (!Fill()) return -1;
      if (bufferLength_ == 0) break;
      offset = 0;
    }
    std::size_t take = std::min<std::size_t>(out.size() - done, bufferLength_ - offset);
    std::memcpy(out.data() + done, buffer_.data() + offset, take);
    done += take;
    position_ += static_cast<int64_t>(take);
  }
  return static_cast<int64_t>(done);
}

bool ByteSource::ReadExact(std::span<uint8_t> out) {
  return Read(out) == static_cast<int64_t>(out.size());
}

int ByteSource::ReadByte() {
  uint8_t byte = 0;
  return Read(std::span(&byte, 1)) == 1 ? byte : -1;
}

bool ByteSource::Skip(int64_t n) {
  if (!open_ || n < 0) return false;
  // A position already beyond the end stays there instead of being pulled back.
  if (position_ + n > size_) {
    position_ = std::max(position_, size_);
    return false;
  }
  position_ += n;
  return true;
}

}  // namespace qel
