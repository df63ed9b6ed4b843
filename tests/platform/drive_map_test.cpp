#include "platform/drive_map.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(DriveMapTest, ParsesEntriesAndOptions) {
  DriveMap map;
  ASSERT_EQ(map.Parse("C=/;D=/srv/apps,free=20m;A=/tmp/floppy,floppy"), "");
  ASSERT_NE(map.Get(3), nullptr);
  EXPECT_EQ(map.Get(3)->hostRoot, "/srv/apps");
  EXPECT_EQ(map.Get(3)->freeBytes, 20u * 1024 * 1024);
  EXPECT_TRUE(map.Get(0)->floppy);
  EXPECT_EQ(map.Get(1), nullptr);
}

TEST(DriveMapTest, RefusesMalformedEntriesNamingThem) {
  const char* bad[] = {"C", "C=", "1=/x", "C=relative", "C=/x,fast", "C=/x,free=12q", "C=/x;C=/y"};
  for (const char* text : bad) {
    DriveMap map;
    std::string error = map.Parse(text);
    EXPECT_NE(error.find("QELDRIVES"), std::string::npos) << text;
  }
  DriveMap map;
  EXPECT_NE(map.Parse("C=/;D=/x,fast").find("D=/x,fast"), std::string::npos);
}

}  // namespace
}  // namespace dos
