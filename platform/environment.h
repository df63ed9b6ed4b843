// DOS environment blocks: NAME=value strings, each NUL-terminated, closed by
// an empty string. A block's size is a whole number of 16-byte paragraphs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/heap.h"

namespace dos {

class EnvBlock {
 public:
  EnvBlock() = default;
  // A block that holds the given strings, sized to the paragraph above them.
  static EnvBlock FromStrings(const std::vector<std::string>& strings);
  // A copy in a block of at least `size` bytes (rounded up to a paragraph)
  // taken from the heap; an empty block when the heap is short.
  EnvBlock CopyInto(uint32_t size) const;

  bool empty() const { return bytes().empty(); }
  uint32_t Size() const { return static_cast<uint32_t>(bytes().size()); }
  // Bytes in use, the closing empty string included.
  uint32_t UsedSize() const;
  bool OwnsHeapCopy() const { return static_cast<bool>(heap_); }
  void Release();

  // The value of a variable (names compared without regard to case), or none.
  std::optional<std::string> Get(std::string_view name) const;
  // Sets, replaces or (with an empty value) removes a variable; false when the
  // result does not fit in the block, which then is unchanged.
  bool Set(std::string_view name, std::string_view value);
  std::vector<std::string> Strings() const;

  std::span<const uint8_t> bytes() const;

 private:
  std::span<uint8_t> mutable_bytes();

  std::vector<uint8_t> own_;  // a block outside the heap (the master block)
  HeapBlock heap_;            // or a copy taken from the heap
};

// The master block built at start from the host environment, with PATH, TEMP
// and TMP in DOS form and COMSPEC naming our own command interpreter.
EnvBlock& MasterEnvironment();
// The environment block current for the process (read by GetEnv and handed
// to children); the master block unless a program made another one current.
const EnvBlock& CurrentEnvironment();
void SetCurrentEnvironment(const EnvBlock* block);  // nullptr: the master block

// A variable of the current environment, empty when unset.
std::string GetEnv(std::string_view name);

// Host form of a block, for a host child: PATH, TEMP and TMP back in host
// form (the PATH the program was started with comes back exactly).
std::vector<std::string> ToHostEnvironment(const EnvBlock& block);

}  // namespace dos
