// Conventional memory: the program's memory block (its code and data, then
// its heap) and what is free above it for a child.
//
// The machine has 640 KiB of conventional memory; DOS, its drivers and the
// environment take the first 48 KiB, so a program is loaded at 48 KiB and
// may use kProgramArea bytes. Its block holds a code block of
// kCodeBlockBytes, filled with the program's own bytes, and the heap of
// QELHEAP bytes behind it. What the block does not hold is free for a child:
// a platform program started as a child gets that, less its own code block,
// as its QELHEAP. Shrinking the block really gives its memory back to the
// host (and what was above the new end is gone); growing it takes memory
// again, at the same place, blank. A block larger than the program area
// (a large QELHEAP) is allowed and leaves nothing free.
#pragma once

#include <cstdint>
#include <span>

#include "platform/dos_error.h"

namespace dos {

inline constexpr uint32_t kConventionalBytes = 640 * 1024;
inline constexpr uint32_t kProgramArea = kConventionalBytes - 48 * 1024;
// The paragraph where the program's block (its program prefix) starts.
inline constexpr uint16_t kProgramSegment = (kConventionalBytes - kProgramArea) / 16;
inline constexpr uint32_t kCodeBlockBytes = 48 * 1024;

class MemoryBlock {
 public:
  virtual ~MemoryBlock() = default;
  // The block's bytes as it stands now.
  virtual std::span<uint8_t> Bytes() = 0;
  // Changes the block's size in place (DOS function 4Ah). Growing past what
  // can be had fails with error 8.
  virtual DosStatus Resize(uint32_t size) = 0;
};

// The running program's block.
MemoryBlock& ProgramBlock();
// Installs another block (a test double); nullptr puts the program's own back.
void SetProgramBlock(MemoryBlock* block);

// Replaces the program's block by a fresh one: the code block followed by a
// heap of `heapSize` bytes, which becomes TheHeap() (start-up and tests).
void ResetProgramMemory(uint32_t heapSize);

// The first byte above what the program uses: the heap's top, as an offset
// into its block.
uint32_t ProgramUsedTop();

// Conventional memory not held by the program's block as it stands.
uint32_t FreeConventionalMemory();

}  // namespace dos
