// Expanded memory (EMS): QELEMS KiB in pages of 16 KiB, seen through a page
// frame of four physical pages; QELEMS=0 means no driver. Tests may install
// a double.
#pragma once

#include <cstdint>
#include <span>

#include "platform/dos_error.h"

namespace dos {

inline constexpr uint32_t kEmsPageBytes = 16384;

class ExpandedMemory {
 public:
  virtual ~ExpandedMemory() = default;
  // The driver's device "EMMXXXX0" opens, is a character device and is ready.
  virtual bool DeviceReady() = 0;
  // The page frame's segment; 0 when the driver reports none.
  virtual uint16_t PageFrame() = 0;
  virtual DosResult<uint16_t> Allocate(uint16_t pages) = 0;
  virtual DosStatus Free(uint16_t handle) = 0;
  // Maps a logical page of a handle into a physical page (0 to 3) of the frame.
  virtual DosStatus Map(uint16_t handle, uint16_t logicalPage, uint8_t physicalPage) = 0;
  // The 16 KiB of a physical page, as its mapping shows them now.
  virtual std::span<uint8_t> FramePage(uint8_t physicalPage) = 0;
  // Saves and puts back the frame's mapping (EMS functions 47h and 48h).
  virtual DosStatus SaveMapping(uint16_t handle) = 0;
  virtual DosStatus RestoreMapping(uint16_t handle) = 0;
  // KiB not allocated.
  virtual uint32_t FreeKiB() = 0;
};

ExpandedMemory& Ems();
// Installs another driver (a test double); nullptr puts the machine's back.
void SetEms(ExpandedMemory* ems);
// The machine's driver with `kib` KiB (start-up, tests); 0: no driver.
void ResetEms(uint32_t kib);
// The machine's QELEMS: its KiB, as the driver was set up.
uint32_t EmsKiB();

}  // namespace dos
