// The time zone read from TZ once at start-up, and the conversion of Unix
// time stamps (LZH level 2, DWC) into DOS local time.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_time.h"

namespace qel {

struct TimeZone {
  int32_t offset = 28800;  // seconds west of universal time
  bool daylight = true;
};

// The zone a TZ value such as EST5EDT or CET-1 gives; defaults where the
// value is empty or its number does not convert.
TimeZone ParseTimeZone(std::string_view tz);

// The zone in force (set by ArcReaderInit).
TimeZone& CurrentTimeZone();

// Seconds since 1970-01-01 UTC as DOS local time. Moments before 1980, which
// DOS cannot express, give 0.
dos::DosDateTime DosTimeFromUnix(int32_t seconds);

}  // namespace qel
