#include "platform/dos_string.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(DosStringTest, AssigningOrAppendingPastTheMaximumCuts) {
  ProductNameText name = "VeryLongName";
  EXPECT_EQ(name, "VeryLong");
  name = "AB";
  name += "CDEFGHIJ";
  EXPECT_EQ(name, "ABCDEFGH");
  name += 'X';
  EXPECT_EQ(name.size(), 8u);
  KindText kind = std::string("ZIPPER");
  EXPECT_EQ(kind, "ZIP");
  PathText path(std::string(300, 'p'));
  EXPECT_EQ(path.size(), 79u);
  DirText dir = path;  // a longer text into a shorter one cuts too
  EXPECT_EQ(dir.size(), 67u);
  Text255 joined = PathText("C:\\") + "X";
  EXPECT_EQ(joined, "C:\\X");
}

}  // namespace
}  // namespace dos
