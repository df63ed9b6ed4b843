// The conventional-memory heap: QELHEAP bytes (default 400k). Every buffer a
// DOS program would take from its heap comes from here, so a small heap makes
// those requests fail as they would on a full machine.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace dos {

class Heap;

// A block taken from the heap, given back when it goes out of scope.
class HeapBlock {
 public:
  HeapBlock() = default;
  HeapBlock(HeapBlock&& other) noexcept;
  HeapBlock& operator=(HeapBlock&& other) noexcept;
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  ~HeapBlock();

  explicit operator bool() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }
  std::span<uint8_t> span() const { return {data_, size_}; }
  void Release();

 private:
  friend class Heap;
  HeapBlock(Heap* heap, uint8_t* data, uint32_t size) : heap_(heap), data_(data), size_(size) {}

  Heap* heap_ = nullptr;
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
};

class Heap {
 public:
  // Blocks are handed out in whole paragraphs of 16 bytes.
  static constexpr uint32_t kGranule = 16;

  // A heap of its own of `size` bytes.
  explicit Heap(uint32_t size);
  // A heap over memory someone else holds (the program's memory block).
  explicit Heap(std::span<uint8_t> arena);
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // An empty block when no free block is large enough (or size is 0).
  HeapBlock Allocate(uint32_t size);
  uint32_t LargestFreeBlock() const;
  uint32_t TotalFree() const;
  uint32_t Size() const { return static_cast<uint32_t>(arena_.size()); }
  // Where the heap's memory starts.
  const uint8_t* Base() const { return arena_.data(); }
  // The first byte above the used part of the heap, as an offset into it.
  uint32_t UsedTop() const;

 private:
  friend class HeapBlock;
  void Free(uint8_t* data, uint32_t size);

  std::vector<uint8_t> own_;
  std::span<uint8_t> arena_;
  std::map<uint32_t, uint32_t> free_;  // offset -> length, coalesced
};

// The heap of the running program, in its memory block (platform/memory.h).
Heap& TheHeap();
// Replaces the program's memory block and heap by fresh ones, with a heap of
// the given size (tests, start-up).
void ResetHeap(uint32_t size);

}  // namespace dos
