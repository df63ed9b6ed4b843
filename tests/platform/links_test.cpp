// Links as the DOS file services meet them: deleting a name whatever its
// attributes never changes what its other names, or a link's target, show;
// the links of a folder can be found, whatever they lead to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/dos_files.h"
#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using qeltest::TempMachine;

// The host's mode and DOS attributes of a file, links followed.
std::string ModeAndAttributes(const std::string& host) {
  struct stat info {};
  stat(host.c_str(), &info);
  char attr[16] = {};
  getxattr(host.c_str(), "user.DOSATTRIB", attr, sizeof attr - 1);
  return std::to_string(info.st_mode & 07777) + " " + attr;
}

class LinksTest : public testing::Test {
 protected:
  LinksTest() {
    // An outside file, read-only and hidden, that the product has names for.
    machine.WriteFile("outside/MINE.TXT", "mine");
    outside = machine.Host("outside/MINE.TXT");
    setxattr(outside.c_str(), "user.DOSATTRIB", "0x23", 4, 0);
    chmod(outside.c_str(), 0444);
    machine.MakeFolder("prod");
    before = ModeAndAttributes(outside);
  }
  TempMachine machine;
  std::string outside, before;
};

TEST_F(LinksTest, ForceDeleteTakesTheNameAndLeavesTheOtherNamesAsTheyWere) {
  ASSERT_EQ(link(outside.c_str(), machine.Host("prod/HARD.TXT").c_str()), 0);
  fs::create_symlink(outside, machine.Host("prod/SOFT.TXT"));
  fs::create_directory_symlink(machine.Host("outside"), machine.Host("prod/FOLDER"));
  fs::create_symlink(machine.Host("nowhere"), machine.Host("prod/DANGLING"));
  // Read-only through every name: a plain delete is refused.
  EXPECT_EQ(Files().Delete("C:\\PROD\\HARD.TXT").error, kAccessDenied);
  for (const char* name : {"HARD.TXT", "SOFT.TXT", "FOLDER", "DANGLING"}) {
    EXPECT_TRUE(Files().ForceDelete(DosPath(std::string("C:\\PROD\\") + name)).ok()) << name;
    EXPECT_EQ(fs::symlink_status(machine.Host(std::string("prod/") + name)).type(),
              fs::file_type::not_found)
        << name;
  }
  EXPECT_EQ(ModeAndAttributes(outside), before);
  EXPECT_EQ(machine.ReadFile("outside/MINE.TXT"), "mine");
  // A file with one name goes too, read-only or not.
  machine.WriteFile("prod/OWN.TXT", "own");
  chmod(machine.Host("prod/OWN.TXT").c_str(), 0444);
  EXPECT_TRUE(Files().ForceDelete("C:\\PROD\\OWN.TXT").ok());
  EXPECT_FALSE(machine.Exists("prod/OWN.TXT"));
}

TEST_F(LinksTest, ForceDeleteRefusesWhatDeleteRefuses) {
  EXPECT_EQ(Files().ForceDelete("C:\\PROD").error, kAccessDenied);
  EXPECT_EQ(Files().ForceDelete("C:\\PROD\\GONE.TXT").error, kFileNotFound);
  EXPECT_EQ(Files().ForceDelete("C:\\NODIR\\GONE.TXT").error, kPathNotFound);
  machine.WriteFile("prod/HELD.TXT", "held");
  auto held = Files().Open("C:\\PROD\\HELD.TXT", kOpenRead | kDenyWrite);
  ASSERT_TRUE(held.ok());
  EXPECT_EQ(Files().ForceDelete("C:\\PROD\\HELD.TXT").error, kSharingViolation);
  Files().Close(held.value);
  EXPECT_TRUE(Files().ForceDelete("C:\\PROD\\HELD.TXT").ok());
}

TEST_F(LinksTest, FindLinksNamesEveryLinkOfAFolderAndNothingElse) {
  machine.WriteFile("prod/PLAIN.TXT", "plain");
  machine.MakeFolder("prod/SUB");
  fs::create_symlink(outside, machine.Host("prod/SOFT.TXT"));
  fs::create_directory_symlink(machine.Host("outside"), machine.Host("prod/FOLDER"));
  fs::create_symlink(machine.Host("nowhere"), machine.Host("prod/DANGLING"));
  auto links = Files().FindLinks("C:\\PROD");
  ASSERT_TRUE(links.ok());
  EXPECT_EQ(links.value, (std::vector<std::string>{"DANGLING", "FOLDER", "SOFT.TXT"}));
  EXPECT_EQ(Files().FindLinks("C:\\PROD\\SUB").value, std::vector<std::string>{});
  EXPECT_EQ(Files().FindLinks("C:\\NONE").error, kPathNotFound);
}

// A link an archive holds is made as a link, and a link on the disk read
// as one: its target in DOS form, the host's with its own separators.
TEST_F(LinksTest, MakeLinkAndReadLinkSpeakDosPathsToTheHostsLinks) {
  machine.MakeFolder("prod/SUB");
  DosDateTime time = DosDateTime::FromParts((14 << 9) | (6 << 5) | 15, (13 << 11) | (45 << 5));
  ASSERT_TRUE(Files().MakeLink("C:\\PROD\\SUB\\UP", "..\\LIB\\X.DLL", time).ok());
  EXPECT_EQ(fs::read_symlink(machine.Host("prod/SUB/UP")).string(), "../LIB/X.DLL");
  struct stat info {};
  ASSERT_EQ(lstat(machine.Host("prod/SUB/UP").c_str(), &info), 0);
  auto read = Files().ReadLink("C:\\PROD\\SUB\\UP");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value.target, "..\\LIB\\X.DLL");
  EXPECT_EQ(read.value.time, time);
  // Found without regard to case, as DOS finds names.
  EXPECT_EQ(Files().ReadLink("C:\\PROD\\sub\\up").value.target, "..\\LIB\\X.DLL");

  // A name that is taken stays as it is, whatever has it.
  machine.WriteFile("prod/FILE.TXT", "file");
  fs::create_symlink(machine.Host("nowhere"), machine.Host("prod/DANGLING"));
  for (const char* taken : {"FILE.TXT", "file.txt", "DANGLING", "SUB", "SUB\\UP"}) {
    EXPECT_EQ(Files().MakeLink(DosPath(std::string("C:\\PROD\\") + taken), "X", time).error,
              kFileExists)
        << taken;
  }
  EXPECT_EQ(machine.ReadFile("prod/FILE.TXT"), "file");
  EXPECT_EQ(Files().MakeLink("C:\\NODIR\\L", "X", time).error, kPathNotFound);

  EXPECT_EQ(Files().ReadLink("C:\\PROD\\FILE.TXT").error, kFileNotFound);
  EXPECT_EQ(Files().ReadLink("C:\\PROD\\GONE").error, kFileNotFound);
  // A host name holding "\\" in the target: no DOS path spells it.
  fs::create_symlink("a\\b", machine.Host("prod/ODD"));
  EXPECT_EQ(Files().ReadLink("C:\\PROD\\ODD").error, kAccessDenied);
  // An absolute host target reads as it is, with DOS separators.
  std::string nowhere = machine.Host("nowhere");
  std::replace(nowhere.begin(), nowhere.end(), '/', '\\');
  EXPECT_EQ(Files().ReadLink("C:\\PROD\\DANGLING").value.target, nowhere);
}

}  // namespace
}  // namespace dos
