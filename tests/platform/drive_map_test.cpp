/*
 * Parses drive texts of the form letter=host folder plus options, and looks the drives up again by
 * number and by host path. A map starts empty, takes its entries from one Parse call, and then
 * answers the lookups. Parse reports through its returned string: empty for success, otherwise a
 * message naming QELDRIVES and the faulty entry. Sizes are tried on both sides of the 64-bit
 * limit.
 */
#include "platform/drive_map.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(DriveMapTest, ParsesEntriesAndOptions) {
  DriveMap map;
  ASSERT_EQ(map.Parse("C=/;D=/srv/apps,free=20m;A=/tmp/floppy,floppy"), "");
  // Drives are numbered as DOS numbers them: 1 is A:.
  const DriveNumber a = DriveOfLetter('A'), b = DriveOfLetter('B'), d = DriveOfLetter('D');
  ASSERT_NE(map.Get(d), nullptr);
  EXPECT_EQ(map.Get(d)->hostRoot, "/srv/apps");
  EXPECT_EQ(map.Get(d)->freeBytes, 20u * 1024 * 1024);
  EXPECT_TRUE(map.Get(a)->floppy);
  EXPECT_EQ(map.Get(b), nullptr);
  // C: is current here, yet Get does not resolve kCurrentDrive to it.
  EXPECT_EQ(map.Get(kCurrentDrive), nullptr);
  EXPECT_EQ(map.Current(), DriveOfLetter('C'));
  // The path lies under both C=/ and D=/srv/apps; the deeper root wins, so the rest is \Sub\file
  // on D:.
  auto located = map.Locate("/srv/apps/Sub/file");
  ASSERT_TRUE(located);
  EXPECT_EQ(located->first, d);
  EXPECT_EQ(map.ToDos("/srv/apps/Sub/file"), "D:\\Sub\\file");
}

TEST(DriveMapTest, RefusesMalformedEntriesNamingThem) {
  const char* bad[] = {"C",
                       "C=",
                       "1=/x",
                       "C=relative",
                       "C=/x,fast",
                       "C=/x,free=12q",
                       "C=/x;C=/y",
                       "C=/x,free=18446744073709551616",
                       "C=/x,free=18014398509481985k",  // wraps round to 1 KiB
                       "C=/x,free=17592186044416m"};    // wraps round to 0
  for (const char* text : bad) {
    DriveMap map;
    std::string error = map.Parse(text);
    EXPECT_NE(error.find("QELDRIVES"), std::string::npos) << text;
  }
  DriveMap map;
  EXPECT_NE(map.Parse("C=/;D=/x,fast").find("D=/x,fast"), std::string::npos);
}

TEST(DriveMapTest, TheLargestSizesThatFitAreKept) {
  struct Case {
    const char* text;
    // 18014398509481983 is 2^54 - 1, so times 1024 it gives 2^64 - 1024, which still fits.
    uint64_t bytes;
  } cases[] = {{"C=/x,free=18446744073709551615", UINT64_MAX},
               {"C=/x,free=18014398509481983k", 18014398509481983ull * 1024},
               {"C=/x,free=17592186044415m", 17592186044415ull * 1024 * 1024}};
  for (const Case& c : cases) {
    DriveMap map;
    ASSERT_EQ(map.Parse(c.text), "") << c.text;
    EXPECT_EQ(map.Get(DriveOfLetter('C'))->freeBytes, c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace dos
