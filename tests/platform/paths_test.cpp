// Path operations that ask the file system: full-path expansion, the program
// search, the directory and file tests, and whether two paths lead to one
// file or folder.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos_files.h"
#include "tests/testkit/forwarding_files.h"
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

TEST(PathsTest, WhatOnlyAPathPast79CharactersReachesIsNotFound) {
  const std::string deep = std::string(75, 'd');
  TempMachine machine(
      {.environment = {"PATH=%ROOT%/" + deep + ":%ROOT%/short"}, .folders = {deep, "short"}});
  machine.WriteFile(deep + "/TOOL.EXE", "");
  machine.WriteFile(deep + "/ONLY.EXE", "");
  machine.WriteFile("short/TOOL.EXE", "");
  // Cut to 79 characters, "C:\ddd...\TOOL.EXE" would name no file or another.
  EXPECT_EQ(LocateFile("TOOL.EXE"), "C:\\short\\TOOL.EXE");
  EXPECT_EQ(LocateFile("ONLY.EXE"), "");
  EXPECT_FALSE(FileExists("C:\\" + std::string(130, 'x')));
  EXPECT_FALSE(DirectoryExists("C:\\" + deep + std::string(60, '\\')));
  EXPECT_FALSE(SetCurrentDirectoryAndDrive("C:\\" + deep + std::string(60, '\\')));
  EXPECT_EQ(CurrentDirectoryText(), "C:\\");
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

TEST(PathsTest, SameFileSeesThroughDrivesLinksAndCase) {
  TempMachine machine({.drives = "C=%ROOT%/m;D=%ROOT%/m;E=%ROOT%/m/prod",
                       .folders = {"m/prod/sub", "m/other"},
                       .currentFolder = "m/prod"});
  machine.WriteFile("m/prod/P.ZIP", "archive");
  machine.WriteFile("m/prod/Twin", "one");
  machine.WriteFile("m/prod/twin", "two");
  machine.WriteFile("m/other/P.ZIP", "another");
  std::filesystem::create_symlink(machine.Host("m/prod"), machine.Host("m/linked"));
  std::filesystem::create_hard_link(machine.Host("m/prod/P.ZIP"), machine.Host("m/prod/HARD.ZIP"));
  struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\PROD\\P.ZIP", "D:\\PROD\\P.ZIP", true},  // two letters on one folder
      {"C:\\PROD\\P.ZIP", "E:\\p.zip", true},
      {"C:\\PROD\\P.ZIP", "P.ZIP", true},
      {"C:\\PROD\\P.ZIP", "C:\\LINKED\\P.ZIP", true},
      {"C:\\PROD\\P.ZIP", "C:\\PROD\\SUB\\..\\P.ZIP", true},
      {"C:\\PROD\\P.ZIP", "C:\\PROD\\HARD.ZIP", true},  // one file, two names
      {"C:\\PROD\\P.ZIP", "C:\\OTHER\\P.ZIP", false},
      {"C:\\PROD\\Twin", "C:\\PROD\\twin", false},
      {"C:\\PROD\\NEW.ZIP", "D:\\PROD\\new.zip", true},  // missing, in one folder
      {"C:\\PROD\\NEW.ZIP", "C:\\OTHER\\NEW.ZIP", false},
      {"C:\\PROD\\NEW.ZIP", "C:\\PROD\\P.ZIP", false},
      {"C:\\GONE\\X", "D:\\GONE\\X", false},  // nothing to resolve: by text
      {"C:\\GONE\\X", "c:\\gone\\.\\x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " " << c.b;
  // Paths too long for the DOS services are told apart by their whole text.
  std::string deep = "C:\\" + std::string(120, 'D') + "\\";
  EXPECT_FALSE(SameFile(deep + "A", deep + "B"));
  EXPECT_TRUE(SameFile(deep + "A", deep + "a"));
}

// A file system that cannot tell what a path leads to: paths are compared in
// their full DOS form.
class NoFileIds final : public qeltest::ForwardingFiles {
 public:
  using ForwardingFiles::ForwardingFiles;
  DosResult<FileId> GetFileId(const DosPath&) override {
    return DosResult<FileId>::Failure(kInvalidFunction);
  }
};

TEST(PathsTest, WithoutFileIdsPathsAreComparedByTheirFullForm) {
  TempMachine machine(
      {.drives = "C=%ROOT%;D=%ROOT%", .folders = {"prod"}, .currentFolder = "prod"});
  machine.WriteFile("prod/P.ZIP", "archive");
  NoFileIds files(Files());
  SetFiles(&files);
  EXPECT_TRUE(SameFile("C:\\PROD\\P.ZIP", "p.zip"));
  EXPECT_TRUE(SameFile("C:\\PROD\\P.ZIP", "C:/Prod/./P.ZIP"));
  EXPECT_FALSE(SameFile("C:\\PROD\\P.ZIP", "D:\\PROD\\P.ZIP"));
  SetFiles(nullptr);
}

}  // namespace
}  // namespace dos
