/*
 * Edits text in place in one heap block, laid out as a length byte followed by the characters,
 * with no closing zero. Allocate must succeed before the buffer can hold text.
 */
#include "forms/edit_buffer.h"

#include <algorithm>
#include <cstring>

namespace qel::forms {

bool EditBuffer::Allocate(std::size_t maxLength) {
  maxLength = std::min<std::size_t>(maxLength, 255);
  block_ = dos::TheHeap().Allocate(static_cast<uint32_t>(maxLength + 1));
  if (!block_) return false;
  SetSize(0);
  return true;
}

std::string_view EditBuffer::Text() const { return {Chars(), size()}; }

void EditBuffer::Assign(std::string_view text) {
  if (!block_) return;
  std::size_t n = std::min(text.size(), MaxLength());
  std::memcpy(Chars(), text.data(), n);
  SetSize(n);
}

void EditBuffer::Insert(std::size_t at, char c) {
  std::size_t n = size();
  if (!block_ || at > n || at >= MaxLength()) return;
  // In a full buffer the last character gives way: with room for 5, inserting X at 1 into ABCDE
  // keeps 4 and gives AXBCD.
  std::size_t kept = std::min(n, MaxLength() - 1);
  std::memmove(Chars() + at + 1, Chars() + at, kept - at);
  Chars()[at] = c;
  SetSize(kept + 1);
}

void EditBuffer::Erase(std::size_t at) {
  std::size_t n = size();
  if (at >= n) return;
  std::memmove(Chars() + at, Chars() + at + 1, n - at - 1);
  SetSize(n - 1);
}

void EditBuffer::Put(std::size_t at, char c) {
  if (at < size()) Chars()[at] = c;
}

}  // namespace qel::forms
