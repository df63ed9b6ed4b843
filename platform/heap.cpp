/*
 * Hands out pieces of one fixed arena. Heap keeps the unused runs in free_, from offset to length,
 * and each HeapBlock gives its piece back through Release, so the heap must outlive its blocks.
 * Free joins neighbouring runs, which the size queries rely on.
 */
#include "platform/heap.h"

#include <algorithm>

namespace dos {

HeapBlock::HeapBlock(HeapBlock&& other) noexcept
    : heap_(other.heap_), data_(other.data_), size_(other.size_) {
  // The source is emptied, or both destructors would free the same piece.
  other.heap_ = nullptr;
  other.data_ = nullptr;
  other.size_ = 0;
}

HeapBlock& HeapBlock::operator=(HeapBlock&& other) noexcept {
  if (this != &other) {
    // Releasing first empties this block, so the swaps leave `other` empty. The self test keeps a
    // block from freeing itself.
    Release();
    std::swap(heap_, other.heap_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }
  return *this;
}

HeapBlock::~HeapBlock() { Release(); }

void HeapBlock::Release() {
  if (heap_ && data_) heap_->Free(data_, size_);
  heap_ = nullptr;
  data_ = nullptr;
  size_ = 0;
}

namespace {
uint32_t RoundUp(uint32_t size) {
  return (size + Heap::kGranule - 1) / Heap::kGranule * Heap::kGranule;
}
}  // namespace

Heap::Heap(uint32_t size) : own_(size / kGranule * kGranule), arena_(own_) {
  if (!arena_.empty()) free_[0] = static_cast<uint32_t>(arena_.size());
}

Heap::Heap(std::span<uint8_t> arena) : arena_(arena.first(arena.size() / kGranule * kGranule)) {
  if (!arena_.empty()) free_[0] = static_cast<uint32_t>(arena_.size());
}

HeapBlock Heap::Allocate(uint32_t size) {
  // With this bound, rounding up cannot exceed the arena, whose size is a whole number of
  // granules.
  if (size == 0 || size > arena_.size()) return {};
  uint32_t needed = RoundUp(size);
  // The first run that is long enough wins, from the lowest offset; what is left stays free behind
  // the piece. Needing 3 granules of a 10-granule run at 0 leaves 7 at granule 3.
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < needed) continue;
    uint32_t offset = it->first;
    uint32_t left = it->second - needed;
    free_.erase(it);
    if (left) free_[offset + needed] = left;
    return HeapBlock(this, arena_.data() + offset, size);
  }
  return {};
}

void Heap::Free(uint8_t* data, uint32_t size) {
  uint32_t offset = static_cast<uint32_t>(data - arena_.data());
  // The block carries the size asked for, so the same rounding finds the length Allocate took.
  uint32_t length = RoundUp(size);
  auto next = free_.lower_bound(offset);
  if (next != free_.end() && offset + length == next->first) {
    length += next->second;
    next = free_.erase(next);
  }
  // `next` is now the run after the joined one, so the run before it is the lower neighbour.
  // Freeing granules 2 to 3 between free runs 0 to 1 and 4 to 5 leaves one run, 0 to 5.
  if (next != free_.begin()) {
    auto previous = std::prev(next);
    if (previous->first + previous->second == offset) {
      previous->second += length;
      return;
    }
  }
  free_[offset] = length;
}

uint32_t Heap::LargestFreeBlock() const {
  uint32_t largest = 0;
  for (const auto& [offset, length] : free_) largest = std::max(largest, length);
  return largest;
}

uint32_t Heap::TotalFree() const {
  uint32_t total = 0;
  for (const auto& [offset, length] : free_) total += length;
  return total;
}

// Only the last run can reach the arena's end, as touching runs are joined. A wholly free arena
// gives 0; if the last granule is in use, the result is the full size.
uint32_t Heap::UsedTop() const {
  if (free_.empty()) return Size();
  auto last = std::prev(free_.end());
  return last->first + last->second == Size() ? last->first : Size();
}

}  // namespace dos
