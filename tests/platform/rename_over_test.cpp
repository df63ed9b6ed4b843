// Renaming a file over a name in one step, and making a file that is not
// there yet: neither ever acts through a host link or on another name of a
// file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos_files.h"
#include "tests/testkit/other_file_system.h"
#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

using qeltest::TempMachine;
namespace fs = std::filesystem;

// lstat looks at the name itself and does not follow a link, so a link to a plain file answers
// false here. With stat, this check would pass for SOFT even if the link were still in place.
bool IsRegular(const std::string& host) {
  struct stat info;
  return lstat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TEST(RenameOverTest, CreateNewNeverCreatesThroughALink) {
  TempMachine machine({.drives = "C=%ROOT%/c", .folders = {"c", "outside"}});
  // The target is not made, so the link dangles: a look that follows it finds nothing, though the
  // name in c/ is taken. An open that creates through the link would make outside/target.
  fs::create_symlink(machine.Host("outside/target"), machine.Host("c/dangling"));
  EXPECT_EQ(Files().CreateNew("C:\\DANGLING", kNormalFile).error, kFileExists);
  EXPECT_FALSE(machine.Exists("outside/target")) << "created through a link";
}

TEST(RenameOverTest, TakesTheNamesPlaceAndNothingElse) {
  TempMachine machine({.drives = "C=%ROOT%/c;D=%ROOT%/d", .folders = {"c/dir", "d", "outside"}});
  machine.WriteFile("outside/file", "outside");
  machine.WriteFile("c/twin", "twin");
  machine.WriteFile("c/old", "old");
  machine.WriteFile("c/locked", "locked");
  // Mode 0444 takes away writing to the file, but a rename changes the folder's entry, so LOCKED
  // is still expected to be replaced.
  ASSERT_EQ(chmod(machine.Host("c/locked").c_str(), 0444), 0);
  // twin and hard are two names of one file. Writing new contents into hard would change twin too;
  // putting another file at the name leaves twin alone, which is checked after the loop.
  ASSERT_EQ(link(machine.Host("c/twin").c_str(), machine.Host("c/hard").c_str()), 0);
  fs::create_symlink(machine.Host("outside/file"), machine.Host("c/soft"));
  fs::create_directory_symlink(machine.Host("outside"), machine.Host("c/folder"));
  const struct {
    const char* target;
    const char* host;  // below c/
    ErrorCode error;
  } cases[] = {
      {"C:\\OLD", "old", kNoError},       {"C:\\FRESH", "FRESH", kNoError},
      {"C:\\LOCKED", "locked", kNoError}, {"C:\\HARD", "hard", kNoError},
      {"C:\\SOFT", "soft", kNoError},     {"C:\\FOLDER", "folder", kNoError},
      {"C:\\DIR", "dir", kAccessDenied},  {"D:\\X", "", kNotSameDevice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // A rename that succeeds takes c/new away, so each round writes it again.
    machine.WriteFile("c/new", "new");
    EXPECT_EQ(Files().RenameOver("C:\\NEW", DosPath(c.target)).error, c.error);
    // The refused cases end here: DIR stays a folder, and D:\X names no host file to look at.
    if (c.error != kNoError) continue;
    EXPECT_FALSE(machine.Exists("c/new"));
    EXPECT_TRUE(IsRegular(machine.Host(std::string("c/") + c.host)));
    EXPECT_EQ(machine.ReadFile(std::string("c/") + c.host), "new");
  }
  EXPECT_EQ(Files().RenameOver("C:\\NONE", "C:\\OLD").error, kFileNotFound);
  EXPECT_EQ(machine.ReadFile("c/twin"), "twin") << "another name of the file changed";
  EXPECT_EQ(machine.ReadFile("outside/file"), "outside") << "replaced through a link";
  EXPECT_TRUE(fs::is_directory(machine.Host("c/dir")));
  // outside holds one entry, its own file. Had C:\FOLDER been followed as a folder, new would have
  // landed in here and made it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(machine.Host("outside")), {}), 1);
}

TEST(RenameOverTest, AFileHeldWithADenyIsNotReplaced) {
  TempMachine machine;
  machine.WriteFile("held", "held");
  machine.WriteFile("new", "new");
  // The deny lasts as long as the handle is open, so held is closed only after the rename has been
  // refused.
  auto held = Files().Open("C:\\HELD", kOpenRead | kDenyWrite);
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(Files().RenameOver("C:\\NEW", "C:\\HELD").error, kSharingViolation);
  Files().Close(held.value);
  EXPECT_EQ(machine.ReadFile("held"), "held");
}

TEST(RenameOverTest, IsLinkTellsHostLinksOnly) {
  TempMachine machine({.folders = {"dir"}});
  machine.WriteFile("file", "x");
  fs::create_symlink(machine.Host("file"), machine.Host("soft"));
  fs::create_directory_symlink(machine.Host("dir"), machine.Host("folder"));
  EXPECT_TRUE(Files().IsLink("C:\\SOFT"));
  EXPECT_TRUE(Files().IsLink("C:\\Folder"));
  EXPECT_FALSE(Files().IsLink("C:\\FILE"));
  EXPECT_FALSE(Files().IsLink("C:\\DIR"));
  // A name that is not there gives a plain false, the same as a real file or folder.
  EXPECT_FALSE(Files().IsLink("C:\\NONE"));
}

// One drive letter over two host file systems: a rename between them is
// "not same device", as between two drives.
TEST(RenameOverTest, BetweenTwoHostFileSystemsRenamesSaySo) {
  TempMachine machine;
  qeltest::OtherFileSystem other(machine, "tmpfs");
  // On a single host file system both renames below could succeed, so there would be nothing to
  // test.
  if (!other.ok()) GTEST_SKIP() << "no second host file system (such as /dev/shm) at hand";
  machine.WriteFile("here", "here");
  EXPECT_EQ(Files().Rename("C:\\HERE", "C:\\TMPFS\\HERE").error, kNotSameDevice);
  EXPECT_EQ(Files().RenameOver("C:\\HERE", "C:\\TMPFS\\HERE").error, kNotSameDevice);
  EXPECT_EQ(machine.ReadFile("here"), "here");
}

}  // namespace
}  // namespace dos
