#include "platform/dos_string.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace dos {
namespace {

TEST(DosStringTest, AssigningOrAppendingPastTheMaximumCuts) {
  ProductNameText name("VeryLongName");
  EXPECT_EQ(name, "VeryLong");
  name = "AB";
  name += "CDEFGHIJ";
  EXPECT_EQ(name, "ABCDEFGH");
  name += 'X';
  EXPECT_EQ(name.size(), 8u);
  KindText kind(std::string("ZIPPER"));
  EXPECT_EQ(kind, "ZIP");
  PathText path(std::string(300, 'p'));
  EXPECT_EQ(path.size(), 79u);
  DirText dir(path);  // a longer text into a shorter one cuts too
  EXPECT_EQ(dir.size(), 67u);
  Text255 joined = PathText("C:\\") + "X";
  EXPECT_EQ(joined, "C:\\X");
}

// What would be cut becomes a DOS text only by name: a text of any length,
// a longer DOS text. A literal that fits, and a shorter DOS text, need none.
static_assert(!std::is_convertible_v<std::string, PathText>);
static_assert(!std::is_convertible_v<std::string_view, DosPath>);
static_assert(!std::is_convertible_v<const char*, DosPath>);
static_assert(!std::is_convertible_v<DosPath, PathText>);
static_assert(!std::is_convertible_v<const char (&)[10], ProductNameText>);
static_assert(std::is_convertible_v<const char (&)[9], ProductNameText>);
static_assert(std::is_convertible_v<PathText, DosPath>);
static_assert(std::is_constructible_v<PathText, std::string>);

}  // namespace
}  // namespace dos
