// The machine's low memory as DOS programs read it: the interrupt vector
// table and the chain of memory control blocks. On this host nothing calls
// through the vectors (a child's console output reaches the output window
// through its pseudo-terminal), but what a program installs and puts back
// is kept, so that it can be checked. Tests may install another machine.
#pragma once

#include <cstdint>

namespace dos {

struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
  uint32_t Linear() const { return static_cast<uint32_t>(segment) * 16u + offset; }
  bool operator==(const FarPointer&) const = default;
};

class LowMemory {
 public:
  virtual ~LowMemory() = default;
  virtual FarPointer InterruptVector(uint8_t number) = 0;
  virtual void SetInterruptVector(uint8_t number, FarPointer handler) = 0;
  // The segment of the first memory control block (the word just before the
  // list of lists).
  virtual uint16_t FirstMemoryControlBlock() = 0;
  // The size in paragraphs of the block a control block describes (its word
  // at offset 3).
  virtual uint16_t BlockParagraphs(uint16_t controlBlock) = 0;
};

// The machine's low memory. Its console fast output (interrupt 29h) is
// served by the system's own console driver, below the first memory block:
// no driver loaded at start-up takes it over.
LowMemory& TheLowMemory();
// Installs another machine (a test double); nullptr puts the host's back.
void SetLowMemory(LowMemory* memory);

}  // namespace dos
