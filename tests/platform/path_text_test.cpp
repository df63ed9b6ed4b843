// DOS path text: drives, splitting and joining, trailing backslashes, case,
// extensions, and which host names a DOS path can hold.
#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace dos {
namespace {

TEST(PathTextTest, DrivesAreNumberedFromOneForA) {
  EXPECT_EQ(DriveOfLetter('A'), 1);
  EXPECT_EQ(DriveOfLetter('c'), 3);
  EXPECT_EQ(DriveOfLetter('Z'), 26);
  EXPECT_EQ(DriveOfLetter('1'), kNoSuchDrive);
  EXPECT_EQ(DriveOfLetter('\x84'), kNoSuchDrive);  // an accented letter is no drive
  EXPECT_EQ(LetterOfDrive(1), 'A');
  EXPECT_EQ(LetterOfDrive(26), 'Z');
  EXPECT_EQ(DriveNamedIn("d:\\X"), 4);
  EXPECT_EQ(DriveNamedIn("D:"), 4);
  EXPECT_EQ(DriveNamedIn("\\X"), kCurrentDrive);
  EXPECT_EQ(DriveNamedIn("X"), kCurrentDrive);
  EXPECT_FALSE(HasDrive("C"));
}

TEST(PathTextTest, PathsSplitAndJoin) {
  struct {
    const char* path;
    const char* base;
    const char* directory;
  } cases[] = {
      {"C:\\X.ZIP", "X.ZIP", "C:\\"}, {"C:\\ARC\\X.ZIP", "X.ZIP", "C:\\ARC"},
      {"C:X.ZIP", "X.ZIP", "C:"},     {"\\X.ZIP", "X.ZIP", "\\"},
      {"X.ZIP", "X.ZIP", ""},         {"SUB/DEEP/X", "X", "SUB/DEEP"},
      {"SUB\\", "", "SUB"},           {"C:\\", "", "C:\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BaseName(c.path), c.base) << c.path;
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
  }
  EXPECT_EQ(JoinPath("C:\\", "A"), "C:\\A");
  EXPECT_EQ(JoinPath("C:", "A"), "C:A");
  EXPECT_EQ(JoinPath("SUB", "A"), "SUB\\A");
  EXPECT_EQ(JoinPath("SUB/", "A"), "SUB\\A");
  EXPECT_EQ(JoinPath("", "A"), "A");

  std::string directory, mask;
  SplitSpec("SUB\\*.TXT", directory, mask);
  EXPECT_EQ(directory, "SUB\\");
  EXPECT_EQ(mask, "*.TXT");
  SplitSpec("C:*.*", directory, mask);
  EXPECT_EQ(directory, "C:");
  EXPECT_EQ(mask, "*.*");
  SplitSpec("*.*", directory, mask);
  EXPECT_EQ(directory, "");
  EXPECT_EQ(mask, "*.*");

  auto parts = PathParts("C:\\A\\\\B/");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], "C:");
  EXPECT_EQ(parts[2], "B");
  EXPECT_TRUE(PathParts("\\").empty());

  std::vector<std::string> resolved{"CURRENT", "DIR"};
  AppendResolvedParts("..\\.\\A\\..\\B\\", resolved);
  EXPECT_EQ(resolved, (std::vector<std::string>{"CURRENT", "B"}));
  AppendResolvedParts("..\\..\\..\\X", resolved);  // never above the root
  EXPECT_EQ(resolved, std::vector<std::string>{"X"});
}

TEST(PathTextTest, TrailingBackslashes) {
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(AddTrailingBackslash("C:"), "C:");
  EXPECT_EQ(AddTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(AddTrailingBackslash("C:\\X"), "C:\\X\\");

  std::string longDir(78, 'D');  // cut to 79, the "\" at 79 is the last character
  struct {
    std::string path, trimmed;
  } cases[] = {
      {"\\", "\\"},
      {"A:\\", "A:\\"},
      {"D:\\X\\", "D:\\X"},
      {"", ""},
      {"C:\\TEMP\\", "C:\\TEMP"},
      {"TEMP", "TEMP"},
      {"TEMP\\\\", "TEMP\\"},
      {"C:", "C:"},
      {"C:\\TEMP/", "C:\\TEMP"},
      {"/", "/"},
      {longDir + "\\TAIL", longDir},
      {std::string(90, 'X'), std::string(79, 'X')},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimTrailingBackslash(c.path).str(), c.trimmed) << c.path;
  // Without the cut, a long directory keeps its length.
  EXPECT_EQ(WithoutTrailingBackslash(std::string(100, 'X') + "\\"), std::string(100, 'X'));
}

TEST(PathTextTest, ExtensionsFollowTheLastDotOfTheName) {
  struct {
    const char* path;
    bool has;
    const char* extension;
  } cases[] = {
      {"C:\\PROD\\RUN.EXE", true, "EXE"}, {"go.bat", true, "bat"},   {"A.B.TAR", true, "TAR"},
      {"LONGNAME.TEXT", true, "TEXT"},    {"NAME.", true, ""},       {"NAME", false, ""},
      {"DIR.X\\NAME", false, ""},         {"DIR.X/NAME", false, ""}, {"C:.EXE", true, "EXE"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasExtension(c.path), c.has) << c.path;
    EXPECT_EQ(ExtensionOf(c.path), c.extension) << c.path;
  }
  EXPECT_TRUE(IsBareFileName("MAIN.EXE"));
  EXPECT_FALSE(IsBareFileName("C:MAIN.EXE"));
  EXPECT_FALSE(IsBareFileName("BIN\\MAIN.EXE"));
  EXPECT_FALSE(IsBareFileName("BIN/MAIN.EXE"));
  EXPECT_TRUE(MatchesEverything("*.*"));
  EXPECT_TRUE(MatchesEverything("*"));
  EXPECT_FALSE(MatchesEverything("*.TXT"));
}

TEST(PathTextTest, HostNamesThatAPathWouldSplitAreNoDosNames) {
  EXPECT_TRUE(IsDosName("README.TXT"));
  EXPECT_TRUE(IsDosName("long name with blanks.text"));
  EXPECT_TRUE(IsDosName("STAR*"));  // matches others, but stays one name
  EXPECT_FALSE(IsDosName("A\\B"));
  EXPECT_FALSE(IsDosName("C:X"));
  EXPECT_FALSE(IsDosName("..\\..\\X"));
}

TEST(PathTextTest, OnlyAPathThatFitsBecomesADosPath) {
  DosPath path("C:\\KEPT");
  EXPECT_TRUE(ToDosPath(std::string(DosPath::kMax, 'P'), path));
  EXPECT_EQ(path.size(), DosPath::kMax);
  EXPECT_FALSE(ToDosPath(std::string(DosPath::kMax + 1, 'Q'), path));
  EXPECT_EQ(path.str(), std::string(DosPath::kMax, 'P'));  // left alone
}

TEST(PathTextTest, DosUpCaseMapsLettersAndAccentedLetters) {
  struct {
    unsigned char in, out;
  } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {'{', '{'}, {129, 154}, {130, 144},
               {132, 142}, {134, 143}, {135, 128}, {145, 146}, {148, 153}, {164, 165}, {160, 'A'},
               {133, 'A'}, {152, 'Y'}, {155, 155}, {166, 166}, {200, 200}, {127, 127}};
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<unsigned char>(DosUpCase(static_cast<char>(c.in))), c.out) << int(c.in);
  EXPECT_EQ(DosUpper("readme.txt"), "README.TXT");
}

}  // namespace
}  // namespace dos
