#include <gtest/gtest.h>

#include "archive/arc_names.h"

namespace qel {
namespace {

TEST(ArcNamesTest, SplitsIntoFileNameAndDirectoryParts) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"A\\B\\C", "A\\B", "C"}, {"C:\\X", "C:\\", "X"}, {"C:X", "C:", "X"},
      {"\\X", "\\", "X"},       {"X.TXT", "", "X.TXT"}, {"", "", ""},
      {"DOCS\\", "DOCS", ""},   {"A:", "A:", ""},       {"A\\B:C", "A\\B:", "C"}};
  for (auto [whole, directory, name] : cases) {
    EXPECT_EQ(DirectoryPart(whole), directory) << whole;
    EXPECT_EQ(FileNamePart(whole), name) << whole;
  }
  EXPECT_EQ(FileNamePart("D\\" + std::string(70, 'n')).size(), 64u);
}

TEST(ArcNamesTest, ReplaceCharComparesUpperCaseWithinItsRange) {
  std::string s = "a/b/A/c";
  ReplaceChar(s, '/', '\\');
  EXPECT_EQ(s, "a\\b\\A\\c");
  ReplaceChar(s, 'A', 'x', 0, 100);  // first raised to 1, last lowered to the length
  EXPECT_EQ(s, "x\\b\\x\\c");
  ReplaceChar(s, '\\', '-', 3, 4);
  EXPECT_EQ(s, "x\\b-x\\c");
  std::string accented = "\x81\x9A";  // u-umlaut, small and capital
  ReplaceChar(accented, '\x81', 'u');
  EXPECT_EQ(accented, "uu");
}

TEST(ArcNamesTest, FileNameAndNationalCharactersAreTheDosSets) {
  const std::string allowed =
      "!#$%&'()*-.0123456789:?@ABCDEFGHIJKLMNOPQRSTUVWXYZ\\^_`"
      "abcdefghijklmnopqrstuvwxyz{}~";
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    EXPECT_EQ(IsFileNameChar(ch), allowed.find(ch) != std::string::npos) << c;
    EXPECT_EQ(IsNationalLetter(ch), (c >= 129 && c <= 154) || (c >= 160 && c <= 165)) << c;
  }
}

TEST(ArcNamesTest, NameTestLooksAtTheFileNamePartOnly) {
  EXPECT_TRUE(PassesNameTest("DIR/SUB\\FILE.TXT"));
  EXPECT_TRUE(
      PassesNameTest("bad name/\x81"
                     "ber.txt"));
  EXPECT_FALSE(PassesNameTest("DIR/"));
  EXPECT_FALSE(PassesNameTest(""));
  EXPECT_FALSE(PassesNameTest("A+B.TXT"));
  EXPECT_FALSE(PassesNameTest(std::string("A\0B", 3)));
}

}  // namespace
}  // namespace qel
