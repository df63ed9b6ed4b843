// The text a field is edited in: a length byte and up to 255 characters in
// a block of the DOS heap, so that a form the heap cannot hold is refused
// when it is built, as on a full DOS machine.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/heap.h"

namespace qel::forms {

class EditBuffer {
 public:
  // Takes room for `maxLength` characters (at most 255); false when the
  // heap is short.
  bool Allocate(std::size_t maxLength);
  explicit operator bool() const { return static_cast<bool>(block_); }

  std::size_t MaxLength() const { return block_ ? block_.size() - 1 : 0; }
  std::size_t size() const { return block_ ? block_.data()[0] : 0; }
  bool Full() const { return size() == MaxLength(); }
  std::string_view Text() const;

  // Cut to the maximum.
  void Assign(std::string_view text);
  // Inserts before `at`; a full buffer loses its last character.
  void Insert(std::size_t at, char c);
  void Erase(std::size_t at);
  void Put(std::size_t at, char c);

 private:
  void SetSize(std::size_t n) { block_.data()[0] = static_cast<uint8_t>(n); }
  char* Chars() const { return reinterpret_cast<char*>(block_.data() + 1); }

  dos::HeapBlock block_;
};

}  // namespace qel::forms
