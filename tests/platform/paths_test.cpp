// Path operations: full-path expansion, the program search, the directory and
// file tests and DOS upper-casing.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_files.h"
#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

using qeltest::TempMachine;

TEST(PathsTest, ExpandPathFollowsTheDosRules) {
  TempMachine machine({.drives = "C=%ROOT%/c;D=%ROOT%/d",
                       .folders = {"c/work", "d/data"},
                       .currentFolder = "c/work"});
  ASSERT_TRUE(Files().ChangeDirectory("D:\\DATA").ok());
  struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"c:\\x\\..\\y", "c:\\x\\..\\y"},  // taken unchanged, case and dots included
      {"D:file.txt", "D:\\data\\file.txt"}, {"d:sub\\f", "D:\\data\\sub\\f"},
      {"\\root.txt", "C:\\root.txt"},       {"prog.exe", "C:\\work\\prog.exe"},
      {"..\\up", "C:\\work\\..\\up"},       {"", "C:\\work\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandPath(c.in), c.out) << c.in;
  std::string longName(100, 'n');
  EXPECT_EQ(ExpandPath(longName).size(), 79u);
}

TEST(PathsTest, LocateFileSearchesTheNameThenTheProgramFolderThenPath) {
  TempMachine machine({.environment = {"PATH=%ROOT%/p1::%ROOT%/p2"},
                       .folders = {"p1", "p2", "work"},
                       .currentFolder = "work"});
  machine.WriteFile("p2/TOOL.EXE", "");
  machine.WriteFile("p1/BOTH.EXE", "");
  machine.WriteFile("p2/BOTH.EXE", "");
  machine.WriteFile("bin/QEL.INI", "");
  machine.WriteFile("work/QEL.INI", "");
  machine.WriteFile("p1/QEL.INI", "");
  machine.MakeFolder("p1/ADIR.EXE");
  machine.MakeFolder("p2/ADIR.EXE");
  EXPECT_EQ(LocateFile("QEL.INI"), "QEL.INI");  // bare: found as given
  EXPECT_EQ(LocateFile("tool.exe"), "C:\\p2\\tool.exe");
  EXPECT_EQ(LocateFile("BOTH.EXE"), "C:\\p1\\BOTH.EXE");
  EXPECT_EQ(LocateFile("ADIR.EXE"), "");  // a directory never counts
  EXPECT_EQ(LocateFile("NONE.EXE"), "");
  ASSERT_TRUE(Files().Delete("QEL.INI").ok());
  EXPECT_EQ(LocateFile("QEL.INI"), "C:\\bin\\QEL.INI");
}

TEST(PathsTest, DirectoryAndFileTests) {
  TempMachine machine({.folders = {"dir"}});
  machine.WriteFile("dir/file", "");
  EXPECT_TRUE(DirectoryExists("C:\\DIR"));
  EXPECT_TRUE(DirectoryExists("C:\\"));
  EXPECT_FALSE(DirectoryExists("C:\\DIR\\FILE"));
  EXPECT_FALSE(DirectoryExists("C:\\NONE"));
  EXPECT_FALSE(DirectoryExists("Q:\\"));
  EXPECT_FALSE(DirectoryExists(""));
  EXPECT_EQ(CurrentDirectoryText(), "C:\\");  // the tests leave it alone
  EXPECT_TRUE(FileExists("C:\\DIR\\FILE"));
  EXPECT_FALSE(FileExists("C:\\DIR"));
  EXPECT_FALSE(FileExists(""));
}

TEST(PathsTest, SameDirectorySeesThroughSpelling) {
  TempMachine machine({.drives = "C=%ROOT%/c;D=%ROOT%/c/prod",
                       .folders = {"c/prod/sub", "c/bak", "c/Twin", "c/twin"},
                       .currentFolder = "c"});
  std::filesystem::create_symlink(machine.Host("c/prod"), machine.Host("c/link"));
  struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\PROD\\", "C:\\PROD\\", true},
      {"C:\\PROD\\", "c:\\prod\\", true},
      {"C:\\PROD\\", "C:\\PROD\\.\\", true},
      {"C:\\PROD\\", "C:\\BAK\\..\\PROD\\", true},
      {"C:\\PROD\\", "C:/PROD/", true},
      {"C:\\PROD\\", "C:\\PROD\\\\", true},
      {"C:\\PROD\\", "C:\\PROD\\SUB\\..", true},
      {"C:\\PROD\\", "PROD", true},  // relative to the current directory
      {"C:\\PROD\\", "D:\\", true},  // another drive on the same folder
      {"C:\\PROD\\", "C:\\LINK\\", true},
      {"C:\\PROD\\", "C:\\PROD\\SUB\\", false},
      {"C:\\PROD\\", "C:\\BAK\\", false},
      {"C:\\Twin\\", "C:\\twin\\", false},  // two folders that differ in case only
      {"C:\\GONE\\", "c:\\gone\\.", true},  // missing: the DOS forms compared
      {"C:\\GONE\\", "C:\\PROD\\", false},
      {"Q:\\X\\", "q:\\x\\", true},
  };
  for (const auto& c : cases) EXPECT_EQ(SameDirectory(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(PathsTest, AddTrailingBackslash) {
  EXPECT_EQ(AddTrailingBackslash(""), "");
  EXPECT_EQ(AddTrailingBackslash("C:"), "C:");
  EXPECT_EQ(AddTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(AddTrailingBackslash("C:\\X"), "C:\\X\\");
}

TEST(PathsTest, DosUpCaseMapsLettersAndAccentedLetters) {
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
