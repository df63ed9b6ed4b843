// Where a runner service keeps the launcher's image while a child runs:
// EMS pages, an XMS block or a hidden swap file, at most one at a time. Its
// state lives outside the image, so that it is there while the image is
// swapped out.
#pragma once

#include <cstdint>
#include <span>

#include "platform/dos_files.h"
#include "platform/dos_string.h"

namespace qel {

enum class SwapMedium : uint8_t { kNone, kEms, kXms, kFile };

// What a service may swap to, and how it treats its file.
struct SwapRules {
  bool emsAllowed = false;
  bool xmsAllowed = false;
  bool diskettesAllowed = true;
  // A read-only file of the swap file's name is no obstacle (it is reset);
  // otherwise it is, as creating over it is refused.
  bool resetExistingFile = false;
};

// How copying the image back in went.
enum class CopyIn : uint8_t { kDone, kFileFailed, kEmsFailed, kXmsFailed };

class SwapSpace {
 public:
  // Reserves room for `size` bytes; false when a medium is already reserved,
  // the size is not positive, or no allowed medium can be had.
  bool Reserve(int32_t size, std::string_view fileName, const SwapRules& rules);
  // Copies the image out (it must be the reserved size): false on a failed
  // or short write, or with nothing reserved. The file is committed after.
  bool CopyOut(std::span<const uint8_t> image);
  // Copies the image back from the same medium, checked against what
  // CopyOut wrote.
  CopyIn CopyBackIn(std::span<uint8_t> image);
  // Frees the pages or the block, or closes and deletes the file.
  void Release();

  SwapMedium Medium() const { return medium_; }
  int32_t Size() const { return size_; }

 private:
  bool ReserveEms(uint32_t size);
  bool ReserveXms(uint32_t size);
  bool ReserveFile(uint32_t size, std::string_view fileName, const SwapRules& rules);
  bool CopyOutToEms(std::span<const uint8_t> image);
  bool CopyInFromEms(std::span<uint8_t> image);
  bool CopyOutToFile(std::span<const uint8_t> image);
  bool CopyInFromFile(std::span<uint8_t> image);

  SwapMedium medium_ = SwapMedium::kNone;
  int32_t size_ = 0;
  uint16_t emsHandle_ = 0;
  uint16_t xmsHandle_ = 0;
  dos::FileHandle file_ = 0;
  dos::DosString<79> fileName_;
  uint32_t checksum_ = 0;  // of the image as copied out
};

}  // namespace qel
