#include "launcher/swap_space.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/expanded_memory.h"
#include "platform/extended_memory.h"
#include "platform/paths.h"

namespace qel {
namespace {

// Copies to the swap file go in blocks of 32 KiB; EMS pages are 16 KiB.
constexpr uint32_t kFileBlock = 32768;

uint32_t Checksum(std::span<const uint8_t> image) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (std::size_t at = 0; at < image.size();) {
    uInt length = static_cast<uInt>(std::min<std::size_t>(image.size() - at, 1u << 30));
    crc = crc32(crc, image.data() + at, length);
    at += length;
  }
  return static_cast<uint32_t>(crc);
}

// Free bytes of a drive; a drive that cannot tell counts as full.
uint64_t FreeBytes(dos::DriveNumber drive) {
  if (drive == dos::kCurrentDrive || drive > dos::kLastDrive) return 0;
  auto free = dos::Files().GetDiskFree(drive);
  if (!free.ok()) return 0;
  return uint64_t{free.value.sectorsPerCluster} * free.value.bytesPerSector *
         free.value.freeClusters;
}

constexpr dos::DosAttr kSwapFileAttr{dos::DosAttr::kHidden | dos::DosAttr::kSystem};

// Maps page after page of an image of `size` bytes into the frame's first
// page and hands `copy` the part of the frame it fills and its offset in
// the image. The mapping is saved before and put back after.
template <class Copy>
bool ThroughEmsFrame(uint16_t handle, std::size_t size, Copy copy) {
  dos::ExpandedMemory& ems = dos::Ems();
  if (!ems.SaveMapping(handle).ok()) return false;
  bool done = true;
  for (std::size_t at = 0, page = 0; done && at < size; at += dos::kEmsPageBytes, ++page) {
    done = ems.Map(handle, static_cast<uint16_t>(page), 0).ok();
    std::span<uint8_t> frame = ems.FramePage(0);
    std::size_t length = std::min<std::size_t>(size - at, dos::kEmsPageBytes);
    done = done && frame.size() >= length;
    if (done) copy(frame.first(length), at);
  }
  return ems.RestoreMapping(handle).ok() && done;
}

}  // namespace

bool SwapSpace::Reserve(int32_t size, std::string_view fileName, const SwapRules& rules) {
  if (medium_ != SwapMedium::kNone || size <= 0) return false;
  uint32_t bytes = static_cast<uint32_t>(size);
  if ((rules.emsAllowed && ReserveEms(bytes)) || (rules.xmsAllowed && ReserveXms(bytes)) ||
      ReserveFile(bytes, fileName, rules)) {
    size_ = size;
    return true;
  }
  return false;
}

bool SwapSpace::ReserveEms(uint32_t size) {
  dos::ExpandedMemory& ems = dos::Ems();
  if (!ems.DeviceReady()) return false;
  auto handle = ems.Allocate(static_cast<uint16_t>(
      std::min<uint32_t>((size + dos::kEmsPageBytes - 1) / dos::kEmsPageBytes, 0xFFFF)));
  if (!handle.ok()) return false;
  if (ems.PageFrame() == 0) {
    ems.Free(handle.value);
    return false;
  }
  emsHandle_ = handle.value;
  medium_ = SwapMedium::kEms;
  return true;
}

bool SwapSpace::ReserveXms(uint32_t size) {
  dos::ExtendedMemory& xms = dos::Xms();
  if (!xms.DriverFound()) return false;
  auto handle = xms.Allocate((size + 1023) / 1024);
  if (!handle.ok()) return false;
  xmsHandle_ = handle.value;
  medium_ = SwapMedium::kXms;
  return true;
}

bool SwapSpace::ReserveFile(uint32_t size, std::string_view fileName, const SwapRules& rules) {
  dos::PathText name(fileName);  // a swap file name holds 79 characters
  if (name.empty()) return false;
  dos::DriveNumber drive = dos::DriveOf(name);
  dos::FileSystem& files = dos::Files();
  if (!rules.diskettesAllowed && files.IsFloppy(drive)) return false;
  if (FreeBytes(drive) <= size) return false;
  // A read-only file of that name stands in the way; a link does not, since
  // what it leads to is none of the swap file's.
  auto existing = files.GetAttributes(name);
  if (existing.ok() && existing.value.ReadOnly() && !rules.resetExistingFile && !files.IsLink(name))
    return false;
  // A file of that name (one a killed launcher left, or a link someone put
  // there) goes as a name, and the swap file is made new: never written
  // through a link, nor into a file with other names.
  files.ForceDelete(name);
  auto created = files.CreateNew(name, kSwapFileAttr);
  if (!created.ok()) return false;
  // Opened again for this program alone, so that no other program reads,
  // writes, deletes or packs the image while the child runs: an archiver
  // packing the swap directory finds it in use.
  files.Close(created.value);
  auto opened = files.Open(name, dos::kOpenReadWrite | dos::kDenyAll | dos::kNoInherit);
  if (!opened.ok()) {
    // A file that cannot serve is not left behind.
    files.ForceDelete(name);
    return false;
  }
  file_ = opened.value;
  fileName_ = name;
  medium_ = SwapMedium::kFile;
  return true;
}

bool SwapSpace::CopyOut(std::span<const uint8_t> image) {
  if (medium_ == SwapMedium::kNone || image.size() != static_cast<uint32_t>(size_)) return false;
  checksum_ = Checksum(image);
  switch (medium_) {
    case SwapMedium::kEms:
      return CopyOutToEms(image);
    case SwapMedium::kXms:
      return dos::Xms().MoveIn(xmsHandle_, 0, image).ok();
    case SwapMedium::kFile:
      return CopyOutToFile(image);
    case SwapMedium::kNone:
      break;
  }
  return false;
}

CopyIn SwapSpace::CopyBackIn(std::span<uint8_t> image) {
  bool done = false;
  CopyIn failure = CopyIn::kFileFailed;
  if (image.size() == static_cast<uint32_t>(size_)) {
    switch (medium_) {
      case SwapMedium::kEms:
        failure = CopyIn::kEmsFailed;
        done = CopyInFromEms(image);
        break;
      case SwapMedium::kXms:
        failure = CopyIn::kXmsFailed;
        done = dos::Xms().MoveOut(xmsHandle_, 0, image).ok();
        break;
      case SwapMedium::kFile:
        done = CopyInFromFile(image);
        break;
      case SwapMedium::kNone:
        break;
    }
  }
  return done && Checksum(image) == checksum_ ? CopyIn::kDone : failure;
}

bool SwapSpace::CopyOutToEms(std::span<const uint8_t> image) {
  return ThroughEmsFrame(emsHandle_, image.size(), [&](std::span<uint8_t> frame, std::size_t at) {
    std::memcpy(frame.data(), image.data() + at, frame.size());
  });
}

bool SwapSpace::CopyInFromEms(std::span<uint8_t> image) {
  return ThroughEmsFrame(emsHandle_, image.size(), [&](std::span<uint8_t> frame, std::size_t at) {
    std::memcpy(image.data() + at, frame.data(), frame.size());
  });
}

bool SwapSpace::CopyOutToFile(std::span<const uint8_t> image) {
  dos::FileSystem& files = dos::Files();
  if (!files.Seek(file_, 0, dos::SeekOrigin::kStart).ok()) return false;
  for (std::size_t at = 0; at < image.size(); at += kFileBlock) {
    std::span<const uint8_t> block =
        image.subspan(at, std::min<std::size_t>(kFileBlock, image.size() - at));
    auto written = files.Write(file_, block);
    if (!written.ok() || written.value != block.size()) return false;
  }
  return files.Commit(file_).ok();
}

bool SwapSpace::CopyInFromFile(std::span<uint8_t> image) {
  dos::FileSystem& files = dos::Files();
  auto position = files.Seek(file_, 0, dos::SeekOrigin::kStart);
  if (!position.ok() || position.value != 0) return false;
  for (std::size_t at = 0; at < image.size(); at += kFileBlock) {
    std::span<uint8_t> block =
        image.subspan(at, std::min<std::size_t>(kFileBlock, image.size() - at));
    auto read = files.Read(file_, block);
    if (!read.ok() || read.value != block.size()) return false;
  }
  return true;
}

void SwapSpace::Release() {
  switch (medium_) {
    case SwapMedium::kEms:
      dos::Ems().Free(emsHandle_);
      break;
    case SwapMedium::kXms:
      dos::Xms().Free(xmsHandle_);
      break;
    case SwapMedium::kFile: {
      dos::FileSystem& files = dos::Files();
      files.Close(file_);
      files.ForceDelete(fileName_);
      break;
    }
    case SwapMedium::kNone:
      break;
  }
  medium_ = SwapMedium::kNone;
  size_ = 0;
}

}  // namespace qel
