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

// DOS times are the host's local time. Formats that keep seconds since
// 1970 (universal time) convert through these.
int64_t UnixTimeFromDos(DosDateTime time);
// Moments before 1980 give 1980-01-01 00:00, the earliest DOS time.
DosDateTime DosTimeFromUnixTime(int64_t seconds);

}  // namespace dos
