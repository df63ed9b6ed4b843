#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/dos_time.h"

namespace {

// Runs with TZ set to a zone and puts the old one back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(UnixTimeTest, DosLocalTimeAndUnixSecondsConvertBothWays) {
  ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
  // 2023-11-14 23:13:20 CET is 22:13:20 universal time.
  dos::DosDateTime winter =
      dos::DosDateTime::FromParts((43 << 9) | (11 << 5) | 14, (23 << 11) | (13 << 5) | 10);
  EXPECT_EQ(dos::UnixTimeFromDos(winter), 1700000000);
  EXPECT_EQ(dos::DosTimeFromUnixTime(1700000000), winter);
  // Summer time is one hour further from universal time.
  dos::DosDateTime summer = dos::DosDateTime::FromParts((43 << 9) | (7 << 5) | 1, 12 << 11);
  EXPECT_EQ(dos::UnixTimeFromDos(summer), 1688205600);
  EXPECT_EQ(dos::DosTimeFromUnixTime(1688205600), summer);
  // Odd seconds go down to the two seconds DOS keeps.
  EXPECT_EQ(dos::DosTimeFromUnixTime(1700000001), winter);
  EXPECT_EQ(dos::DosTimeFromUnixTime(0), dos::DosDateTime::FromParts(0x21, 0));
}

// A date turned once is not taken over into another zone.
TEST(UnixTimeTest, TheSameDosTimeInAnotherZoneIsAnotherInstant) {
  dos::DosDateTime winter =
      dos::DosDateTime::FromParts((43 << 9) | (11 << 5) | 14, (23 << 11) | (13 << 5) | 10);
  {
    ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(dos::UnixTimeFromDos(winter), 1700000000);
  }
  {
    ZoneScope zone("EST5EDT,M3.2.0,M11.1.0");
    EXPECT_EQ(dos::UnixTimeFromDos(winter), 1700000000 + 6 * 3600);
  }
}

}  // namespace
