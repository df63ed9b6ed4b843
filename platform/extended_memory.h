// Extended memory (XMS): QELXMS KiB handed out in blocks and reached by
// moving bytes to and from conventional memory; QELXMS=0 means no driver.
// Tests may install a double.
#pragma once

#include <cstdint>
#include <span>

#include "platform/dos_error.h"

namespace dos {

class ExtendedMemory {
 public:
  virtual ~ExtendedMemory() = default;
  virtual bool DriverFound() = 0;
  virtual DosResult<uint16_t> Allocate(uint32_t kib) = 0;
  virtual DosStatus Free(uint16_t handle) = 0;
  // Moves bytes into or out of a block at `offset`; the length must be even,
  // as the driver's move function requires.
  virtual DosStatus MoveIn(uint16_t handle, uint32_t offset, std::span<const uint8_t> from) = 0;
  virtual DosStatus MoveOut(uint16_t handle, uint32_t offset, std::span<uint8_t> to) = 0;
  virtual uint32_t FreeKiB() = 0;
};

ExtendedMemory& Xms();
void SetXms(ExtendedMemory* xms);
// The machine's driver with `kib` KiB (start-up, tests); 0: no driver.
void ResetXms(uint32_t kib);
uint32_t XmsKiB();

}  // namespace dos
