// DOS file attributes.
#pragma once

#include <cstdint>

namespace dos {

// An immutable set of attribute bits: With and Without leave the object alone and return a changed
// copy, so a call whose result is dropped has no effect.
class DosAttr {
 public:
  static constexpr uint8_t kReadOnly = 0x01;
  static constexpr uint8_t kHidden = 0x02;
  static constexpr uint8_t kSystem = 0x04;
  static constexpr uint8_t kVolumeLabel = 0x08;
  static constexpr uint8_t kDirectory = 0x10;
  static constexpr uint8_t kArchive = 0x20;

  constexpr DosAttr() = default;
  constexpr explicit DosAttr(uint8_t bits) : bits_(bits) {}

  constexpr uint8_t bits() const { return bits_; }
  // Given a mask of several flags, this is true as soon as one of them is set.
  constexpr bool Has(uint8_t flag) const { return (bits_ & flag) != 0; }
  constexpr DosAttr With(uint8_t flag) const { return DosAttr(bits_ | flag); }
  // Clearing a flag that is not set changes nothing: 0x21 without 0x01 gives 0x20, and so does
  // 0x20.
  constexpr DosAttr Without(uint8_t flag) const { return DosAttr(bits_ & ~flag); }

  constexpr bool ReadOnly() const { return Has(kReadOnly); }
  constexpr bool Hidden() const { return Has(kHidden); }
  constexpr bool System() const { return Has(kSystem); }
  constexpr bool Directory() const { return Has(kDirectory); }
  constexpr bool Archive() const { return Has(kArchive); }

  friend constexpr bool operator==(DosAttr, DosAttr) = default;

 private:
  uint8_t bits_ = 0;
};

inline constexpr DosAttr kArchiveOnly{DosAttr::kArchive};
inline constexpr DosAttr kNormalFile{0};

}  // namespace dos
