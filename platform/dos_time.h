// DOS packed date and time: the date in the high 16 bits
// ((year - 1980) * 512 + month * 32 + day), the time in the low 16 bits
// (hour * 2048 + minute * 32 + seconds / 2).
#pragma once

#include <cstdint>

namespace dos {

class DosDateTime {
 public:
  constexpr DosDateTime() = default;
  constexpr explicit DosDateTime(uint32_t packed) : packed_(packed) {}
  static constexpr DosDateTime FromParts(uint16_t date, uint16_t time) {
    return DosDateTime((uint32_t{date} << 16) | time);
  }

  constexpr uint32_t packed() const { return packed_; }
  constexpr uint16_t date() const { return static_cast<uint16_t>(packed_ >> 16); }
  constexpr uint16_t time() const { return static_cast<uint16_t>(packed_ & 0xFFFF); }

  friend constexpr bool operator==(DosDateTime, DosDateTime) = default;

 private:
  uint32_t packed_ = 0;
};

// The DOS date and time, in local time, of a moment counted as Unix hosts
// count it (seconds since 1970, UTC); before 1980 it is 1980-01-01.
DosDateTime DosTimeFromUnixSeconds(int64_t seconds);

}  // namespace dos
