#include "fileutil/file_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos_files.h"
#include "tests/testkit/temp_machine.h"

namespace qel {
namespace {

class FileUtilTest : public ::testing::Test {
 protected:
  qeltest::TempMachine machine;
};

TEST_F(FileUtilTest, EraseFileDeletesWhateverItsAttributes) {
  const uint8_t attributes[] = {
      0,
      dos::DosAttr::kReadOnly,
      dos::DosAttr::kHidden,
      dos::DosAttr::kSystem,
      dos::DosAttr::kReadOnly | dos::DosAttr::kHidden | dos::DosAttr::kSystem,
  };
  for (uint8_t bits : attributes) {
    machine.WriteFile("VICTIM.DAT", "data");
    ASSERT_TRUE(dos::Files().SetAttributes("C:\\VICTIM.DAT", dos::DosAttr(bits)).ok());
    EXPECT_TRUE(EraseFile("C:\\victim.dat")) << int(bits);
    EXPECT_FALSE(machine.Exists("VICTIM.DAT")) << int(bits);
  }
}

// A read-only file the product reaches by a link or a second name: the name
// goes, and the file stays as its other names show it.
TEST_F(FileUtilTest, EraseFileNeverActsThroughALinkOrAnotherName) {
  machine.WriteFile("MINE/KEEP.TXT", "mine");
  std::string kept = machine.Host("MINE/KEEP.TXT");
  ASSERT_TRUE(dos::Files()
                  .SetAttributes("C:\\MINE\\KEEP.TXT",
                                 dos::DosAttr(dos::DosAttr::kReadOnly | dos::DosAttr::kHidden))
                  .ok());
  ASSERT_EQ(link(kept.c_str(), machine.Host("HARD.TXT").c_str()), 0);
  ASSERT_EQ(symlink(kept.c_str(), machine.Host("SOFT.TXT").c_str()), 0);
  for (const char* name : {"C:\\HARD.TXT", "C:\\SOFT.TXT"}) EXPECT_TRUE(EraseFile(name)) << name;
  EXPECT_FALSE(machine.Exists("HARD.TXT"));
  EXPECT_FALSE(machine.Exists("SOFT.TXT"));
  struct stat info {};
  ASSERT_EQ(stat(kept.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_EQ(dos::Files().GetAttributes("C:\\MINE\\KEEP.TXT").value,
            dos::DosAttr(dos::DosAttr::kReadOnly | dos::DosAttr::kHidden));
  EXPECT_EQ(machine.ReadFile("MINE/KEEP.TXT"), "mine");
}

TEST_F(FileUtilTest, EraseFileRefusesWhatIsNoFile) {
  machine.MakeFolder("DIR");
  EXPECT_FALSE(EraseFile("C:\\MISSING.DAT"));
  EXPECT_FALSE(EraseFile("C:\\DIR"));
  EXPECT_FALSE(EraseFile("Q:\\ANY.DAT"));
  EXPECT_FALSE(EraseFile(""));
  EXPECT_TRUE(machine.Exists("DIR"));
  // Cut to 79 characters, the path would name the file beside it.
  std::string kept = std::string(72, 'K') + ".DAT";
  machine.WriteFile(kept, "kept");
  EXPECT_FALSE(EraseFile("C:\\" + kept + "X"));
  EXPECT_EQ(machine.ReadFile(kept), "kept");
}

TEST_F(FileUtilTest, CanOpenFileAndFileSizeOf) {
  machine.WriteFile("EMPTY.TXT", "");
  machine.WriteFile("SOME.TXT", std::string(1234, 'x'));
  machine.WriteFile("LOCKED.TXT", "abc");
  ASSERT_TRUE(dos::Files()
                  .SetAttributes("C:\\LOCKED.TXT",
                                 dos::DosAttr(dos::DosAttr::kReadOnly | dos::DosAttr::kHidden))
                  .ok());
  machine.MakeFolder("DIR");
  // A path of 79 characters is taken whole; a longer one names no file,
  // where cut to 79 it would name that one.
  std::string longName = std::string(72, 'L') + ".TXT";
  machine.WriteFile(longName, "12345");
  struct Case {
    std::string path;
    bool opens;
    int32_t size;
  } cases[] = {
      {"C:\\MISSING.TXT", false, -1},
      {"C:\\EMPTY.TXT", true, 0},
      {"C:\\some.txt", true, 1234},
      {"C:\\LOCKED.TXT", true, 3},
      {"C:\\DIR", false, -1},
      {"C:\\", false, -1},
      {"", false, -1},
      {"Q:\\SOME.TXT", false, -1},
      {"C:\\" + longName, true, 5},
      {"C:\\" + longName + "JUNK", false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanOpenFile(c.path), c.opens) << c.path;
    EXPECT_EQ(FileSizeOf(c.path), c.size) << c.path;
  }
}

}  // namespace
}  // namespace qel
