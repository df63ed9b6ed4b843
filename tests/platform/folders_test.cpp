// Folders read whole and acted on by their entries' names: what a read
// gives (kinds, attributes, links as links), and what a delete of entries
// does to each kind of name: what changed since the read, became a link, is
// held with a deny or is a folder stays; a link goes as a link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/dos_files.h"
#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

namespace fs = std::filesystem;
using qeltest::TempMachine;

class FoldersTest : public testing::Test {
 protected:
  FoldersTest() {
    machine.WriteFile("outside/MINE.TXT", "mine");
    machine.WriteFile("prod/PLAIN.TXT", "plain");
    machine.WriteFile("prod/SUB/INNER.TXT", "inner");
  }
  ~FoldersTest() override {
    if (folder >= 0) Files().CloseFolder(folder);
  }
  std::map<std::string, FolderEntry> Read(bool attributes = true) {
    if (folder < 0) folder = Files().OpenFolder("C:\\PROD").value;
    std::map<std::string, FolderEntry> entries;
    auto read = Files().ReadFolder(folder, attributes);
    EXPECT_TRUE(read.ok());
    for (FolderEntry& entry : read.value) entries[entry.found.name] = entry;
    return entries;
  }
  DosStatus DeleteOne(const FolderEntry& entry) {
    DosStatus outcome;
    Files().DeleteEntries(folder, {&entry, 1}, {&outcome, 1});
    return outcome;
  }
  bool There(const std::string& relative) const {
    return fs::symlink_status(machine.Host(relative)).type() != fs::file_type::not_found;
  }
  TempMachine machine;
  FolderHandle folder = -1;
};

TEST_F(FoldersTest, AReadGivesEachKindWithWhatASearchWouldShow) {
  fs::create_symlink(machine.Host("outside/MINE.TXT"), machine.Host("prod/TOFILE"));
  fs::create_directory_symlink(machine.Host("outside"), machine.Host("prod/TOFOLDER"));
  fs::create_symlink(machine.Host("nowhere"), machine.Host("prod/DANGLING"));
  machine.WriteFile("prod/a\\b", "no DOS name");
  ASSERT_EQ(mkfifo(machine.Host("prod/FIFO").c_str(), 0600), 0);
  ASSERT_TRUE(Files().SetAttributes("C:\\PROD\\PLAIN.TXT", DosAttr(DosAttr::kHidden)).ok());
  auto entries = Read();
  EXPECT_EQ(entries.size(), 5u);  // no FIFO, no "a\b", no dots
  EXPECT_EQ(entries["PLAIN.TXT"].kind, EntryKind::kFile);
  EXPECT_EQ(entries["PLAIN.TXT"].found.attr, DosAttr(DosAttr::kHidden));
  EXPECT_EQ(entries["PLAIN.TXT"].found.size, 5u);
  EXPECT_EQ(entries["SUB"].kind, EntryKind::kDirectory);
  EXPECT_TRUE(entries["SUB"].found.attr.Directory());
  EXPECT_EQ(entries["TOFILE"].kind, EntryKind::kLinkToFile);
  EXPECT_EQ(entries["TOFILE"].found.size, 4u);  // the file it leads to
  EXPECT_EQ(entries["TOFOLDER"].kind, EntryKind::kOtherLink);
  EXPECT_EQ(entries["DANGLING"].kind, EntryKind::kOtherLink);
  // Without attributes: read-only and directory only.
  EXPECT_EQ(Read(false)["PLAIN.TXT"].found.attr, DosAttr());
}

TEST_F(FoldersTest, ASubFolderOpensByItsNameNeverThroughALink) {
  fs::create_directory_symlink(machine.Host("outside"), machine.Host("prod/TOFOLDER"));
  Read();
  auto sub = Files().OpenSubFolder(folder, "SUB");
  ASSERT_TRUE(sub.ok());
  auto inner = Files().ReadFolder(sub.value, true);
  ASSERT_TRUE(inner.ok());
  ASSERT_EQ(inner.value.size(), 1u);
  EXPECT_EQ(inner.value[0].found.name, "INNER.TXT");
  EXPECT_TRUE(Files().CloseFolder(sub.value).ok());
  EXPECT_EQ(Files().OpenSubFolder(folder, "TOFOLDER").error, kPathNotFound);
  EXPECT_EQ(Files().OpenSubFolder(folder, "PLAIN.TXT").error, kPathNotFound);
  EXPECT_EQ(Files().OpenSubFolder(folder, "..").error, kPathNotFound);
}

// What a delete does to a name, by what became of it since the read.
TEST_F(FoldersTest, ADeleteTakesOnlyWhatIsStillWhatTheReadSaw) {
  struct Case {
    const char* name;
    std::function<void(TempMachine&)> since;  // what happens after the read
    ErrorCode outcome;
    bool gone;
  };
  const Case cases[] = {
      {"PLAIN.TXT", [](TempMachine&) {}, kNoError, true},
      {"READONLY.TXT", [](TempMachine&) {}, kNoError, true},
      {"CHANGED.TXT", [](TempMachine& m) { m.WriteFile("prod/CHANGED.TXT", "longer now"); },
       kAccessDenied, false},
      {"TOUCHED.TXT", [](TempMachine& m) { chmod(m.Host("prod/TOUCHED.TXT").c_str(), 0600); },
       kAccessDenied, false},
      {"SWAPPED.TXT",
       [](TempMachine& m) {
         fs::remove(m.Host("prod/SWAPPED.TXT"));
         fs::create_symlink(m.Host("outside/MINE.TXT"), m.Host("prod/SWAPPED.TXT"));
       },
       kAccessDenied, false},
      {"GONE.TXT", [](TempMachine& m) { fs::remove(m.Host("prod/GONE.TXT")); }, kFileNotFound,
       false},
      {"SUB", [](TempMachine&) {}, kAccessDenied, false},
  };
  for (const char* name : {"READONLY.TXT", "CHANGED.TXT", "TOUCHED.TXT", "SWAPPED.TXT", "GONE.TXT"})
    machine.WriteFile(std::string("prod/") + name, "x");
  chmod(machine.Host("prod/READONLY.TXT").c_str(), 0444);
  auto entries = Read();
  for (const Case& c : cases) {
    c.since(machine);
    DosStatus outcome = DeleteOne(entries[c.name]);
    EXPECT_EQ(outcome.error, c.outcome) << c.name;
    if (c.outcome != kFileNotFound) {
      EXPECT_EQ(There(std::string("prod/") + c.name), !c.gone) << c.name;
    }
  }
  EXPECT_EQ(machine.ReadFile("outside/MINE.TXT"), "mine");
  EXPECT_TRUE(There("prod/SUB/INNER.TXT"));
}

TEST_F(FoldersTest, AFileHeldWithADenyStaysAndALinkGoesAsALink) {
  fs::create_symlink(machine.Host("outside/MINE.TXT"), machine.Host("prod/TOFILE"));
  fs::create_directory_symlink(machine.Host("outside"), machine.Host("prod/TOFOLDER"));
  auto held = Files().Open("C:\\PROD\\PLAIN.TXT", kOpenRead | kDenyWrite);
  ASSERT_TRUE(held.ok());
  auto entries = Read();
  EXPECT_EQ(DeleteOne(entries["PLAIN.TXT"]).error, kSharingViolation);
  EXPECT_TRUE(There("prod/PLAIN.TXT"));
  Files().Close(held.value);
  EXPECT_TRUE(DeleteOne(entries["PLAIN.TXT"]).ok());
  for (const char* link : {"TOFILE", "TOFOLDER"}) {
    EXPECT_TRUE(DeleteOne(entries[link]).ok()) << link;
    EXPECT_FALSE(There(std::string("prod/") + link)) << link;
  }
  EXPECT_EQ(machine.ReadFile("outside/MINE.TXT"), "mine");
  EXPECT_TRUE(There("outside"));
}

TEST_F(FoldersTest, AttributesAreSetOnTheFileItselfAndTheEntryFollows) {
  fs::create_symlink(machine.Host("outside/MINE.TXT"), machine.Host("prod/TOFILE"));
  auto entries = Read();
  FolderEntry& plain = entries["PLAIN.TXT"];
  FileStamp before = plain.found.stamp;
  ASSERT_TRUE(Files().SetEntryAttributes(folder, plain, DosAttr(DosAttr::kSystem)).ok());
  EXPECT_EQ(plain.found.attr, DosAttr(DosAttr::kSystem));
  EXPECT_NE(plain.found.stamp.changed, before.changed);
  EXPECT_EQ(Files().GetAttributes("C:\\PROD\\PLAIN.TXT").value, DosAttr(DosAttr::kSystem));
  // Never through a link, nor on a file changed since the read.
  EXPECT_EQ(Files().SetEntryAttributes(folder, entries["TOFILE"], kNormalFile).error,
            kAccessDenied);
  char attr[16] = {};
  EXPECT_LT(
      getxattr(machine.Host("outside/MINE.TXT").c_str(), "user.DOSATTRIB", attr, sizeof attr - 1),
      0);
  machine.WriteFile("prod/PLAIN.TXT", "changed");
  FolderEntry stale = plain;
  EXPECT_EQ(Files().SetEntryAttributes(folder, stale, kNormalFile).error, kAccessDenied);
}

TEST_F(FoldersTest, OnlyAnEmptySubFolderIsRemovedAndNeverALink) {
  machine.MakeFolder("prod/EMPTY");
  fs::create_directory_symlink(machine.Host("outside"), machine.Host("prod/TOFOLDER"));
  Read();
  EXPECT_TRUE(Files().RemoveSubFolder(folder, "EMPTY").ok());
  EXPECT_FALSE(There("prod/EMPTY"));
  EXPECT_EQ(Files().RemoveSubFolder(folder, "SUB").error, kAccessDenied);
  EXPECT_EQ(Files().RemoveSubFolder(folder, "TOFOLDER").error, kPathNotFound);
  EXPECT_TRUE(There("prod/TOFOLDER"));
  EXPECT_TRUE(There("outside/MINE.TXT"));
}

}  // namespace
}  // namespace dos
