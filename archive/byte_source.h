// A buffered, positioned reader over an open DOS file. Readers ask for a few
// bytes at a time; the source serves them from one block read, so a listing
// costs about one system call per header rather than one per byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/dos_files.h"

namespace qel {

class ByteSource {
 public:
  static constexpr uint32_t kBlockSize = 4096;

  // Takes an open file; false (and nothing attached) when its size is unknown.
  bool Attach(dos::FileHandle handle);
  // Closes the file, ignoring any error.
  void Close();
  bool IsOpen() const { return open_; }

  int64_t Size() const { return size_; }
  int64_t Position() const { return position_; }
  // Moves to an absolute position; false for one before the start or beyond
  // a 32-bit offset (the position is then left as it was).
  bool Seek(int64_t position);

  // Reads up to out.size() bytes; the count read, or -1 on a read error.
  int64_t Read(std::span<uint8_t> out);
  // True when every byte asked for was read.
  bool ReadExact(std::span<uint8_t> out);
  // The next byte, or -1 at the end of the file or on an error.
  int ReadByte();
  // Steps over n bytes; false when the file ends first (the position is then
  // the end of the file).
  bool Skip(int64_t n);

 private:
  bool Fill();

  dos::FileHandle handle_ = 0;
  bool open_ = false;
  int64_t size_ = 0;
  int64_t position_ = 0;
  int64_t hostPosition_ = -1;  // where the DOS file pointer stands; -1 unknown
  int64_t bufferStart_ = 0;
  uint32_t bufferLength_ = 0;
  std::array<uint8_t, kBlockSize> buffer_{};
};

}  // namespace qel
