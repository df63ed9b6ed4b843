// The directory walk: every folder read whole, in walk order whatever order
// the cores read them in, never through a link, never below its 32 levels;
// folders that cannot be opened, hidden ones, names DOS reads as paths; and
// the bottom-up end of each folder with its parent open.
#include "launcher/directory_walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "platform/paths.h"
#include "tests/launcher/step_machine.h"

namespace qel {
namespace {

using qeltest::StepFiles;
using qeltest::TempMachine;

// "RELATIVE|NAME" for each entry that is no folder, in walk order.
std::vector<std::string> Entries(const TreeListing& listing) {
  std::vector<std::string> entries;
  for (const WalkedFolder& folder : listing.folders)
    for (const dos::FolderEntry& entry : folder.entries)
      if (entry.kind != dos::EntryKind::kDirectory)
        entries.push_back(folder.relative + "|" + entry.found.name);
  return entries;
}

std::vector<std::string> Folders(const TreeListing& listing) {
  std::vector<std::string> folders;
  for (const WalkedFolder& folder : listing.folders) folders.push_back(folder.relative);
  return folders;
}

class DirectoryWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    machine.WriteFile("PROD/A.TXT", "a");
    machine.WriteFile("PROD/SUB1/B.TXT", "b");
    machine.WriteFile("PROD/SUB1/DEEP/C.TXT", "c");
    machine.WriteFile("PROD/SUB2/D.TXT", "d");
    machine.WriteFile("OUTSIDE.TXT", "o");
  }
  TreeListing Read(WalkOptions options = {}) { return ReadTree("C:\\PROD", options); }
  TempMachine machine{qeltest::StepMachineOptions()};
};

TEST_F(DirectoryWalkTest, ReadsEveryFolderInWalkOrderWithItsParent) {
  TreeListing listing = Read();
  EXPECT_EQ(Folders(listing), (std::vector<std::string>{"", "SUB1\\", "SUB1\\DEEP\\", "SUB2\\"}));
  EXPECT_EQ(Entries(listing), (std::vector<std::string>{"|A.TXT", "SUB1\\|B.TXT",
                                                        "SUB1\\DEEP\\|C.TXT", "SUB2\\|D.TXT"}));
  for (const WalkedFolder& folder : listing.folders) {
    EXPECT_TRUE(folder.read);
    EXPECT_EQ(&listing.folders[folder.index], &folder);
    if (folder.index == 0) continue;
    const WalkedFolder& parent = listing.folders[folder.parent];
    EXPECT_EQ(parent.relative + folder.name + "\\", folder.relative);
    EXPECT_EQ(parent.level + 1, folder.level);
  }
  // The current directory is none of the walk's business.
  EXPECT_EQ(dos::CurrentDirectoryText(), qeltest::kLaunchDirectory);
}

TEST_F(DirectoryWalkTest, OneLevelIsTheTopFolderOnly) {
  EXPECT_EQ(Entries(Read({.levels = 1})), std::vector<std::string>{"|A.TXT"});
}

TEST_F(DirectoryWalkTest, AttributesOnlyWhenAskedAndHiddenFoldersOnlyWhenLetIn) {
  ASSERT_TRUE(
      dos::Files().SetAttributes("C:\\PROD\\SUB2", dos::DosAttr(dos::DosAttr::kHidden)).ok());
  ASSERT_TRUE(
      dos::Files().SetAttributes("C:\\PROD\\A.TXT", dos::DosAttr(dos::DosAttr::kSystem)).ok());
  EXPECT_EQ(Folders(Read({.hiddenFolders = false})),
            (std::vector<std::string>{"", "SUB1\\", "SUB1\\DEEP\\"}));
  EXPECT_EQ(Read().folders[0].entries[0].found.attr, dos::DosAttr(dos::DosAttr::kSystem));
  EXPECT_EQ(Read({.attributes = false}).folders[0].entries[0].found.attr, dos::DosAttr());
}

TEST_F(DirectoryWalkTest, AFolderThatCannotBeOpenedIsLeftAndTheWalkGoesOn) {
  StepFiles files;
  files.refuseEntering = {"SUB1"};
  EXPECT_EQ(Entries(Read()), (std::vector<std::string>{"|A.TXT", "SUB2\\|D.TXT"}));
}

TEST_F(DirectoryWalkTest, BelowThirtyTwoLevelsNothingIsReadHoweverLongThePath) {
  std::string folder = "PROD/SUB2";
  for (int level = 3; level <= 34; ++level) {
    folder += "/LEVEL" + std::to_string(level);
    machine.WriteFile(folder + "/F.TXT", "f");
  }
  TreeListing listing = Read();
  int deepest = 0;
  for (const WalkedFolder& walked : listing.folders) deepest = std::max(deepest, walked.level);
  EXPECT_EQ(deepest, kWalkLevels);
  EXPECT_GT(listing.folders.back().relative.size(), dos::PathText::kMax);
  EXPECT_EQ(listing.folders.size(), 4u + 30u);  // SUB2 and LEVEL3 to LEVEL32 below it
}

TEST_F(DirectoryWalkTest, NamesThatDosReadsAsPathsAreLeftAlone) {
  // Host names holding "\" or ":" would lead elsewhere if used as DOS names;
  // so would a name too long for a DOS path, once cut.
  machine.WriteFile("PROD/..\\OUTSIDE.TXT", "x");
  machine.WriteFile("PROD/..\\..\\X/Y.TXT", "y");
  machine.WriteFile("X/OUTSIDE.TXT", "o");  // where "..\..\X" leads from C:\PROD
  machine.WriteFile("PROD/C:OUTSIDE.TXT", "z");
  machine.WriteFile("PROD/" + std::string(80, 'N'), "long");
  TreeListing listing = Read();
  EXPECT_EQ(Entries(listing).size(), 4u);
  EXPECT_EQ(listing.folders.size(), 4u);
}

TEST_F(DirectoryWalkTest, LinksAreEntriesOfTheirOwnAndNeverEntered) {
  namespace fs = std::filesystem;
  fs::create_directory_symlink(machine.Host("X"), machine.Host("PROD/TOFOLDER"));
  machine.WriteFile("X/FAR.TXT", "far");
  fs::create_symlink(machine.Host("OUTSIDE.TXT"), machine.Host("PROD/TOFILE"));
  fs::create_symlink(machine.Host("NOWHERE"), machine.Host("PROD/DANGLING"));
  TreeListing listing = Read();
  std::map<std::string, dos::EntryKind> kinds;
  for (const dos::FolderEntry& entry : listing.folders[0].entries)
    kinds[entry.found.name] = entry.kind;
  EXPECT_EQ(kinds["TOFOLDER"], dos::EntryKind::kOtherLink);
  EXPECT_EQ(kinds["DANGLING"], dos::EntryKind::kOtherLink);
  EXPECT_EQ(kinds["TOFILE"], dos::EntryKind::kLinkToFile);
  EXPECT_EQ(Folders(listing), (std::vector<std::string>{"", "SUB1\\", "SUB1\\DEEP\\", "SUB2\\"}));
}

TEST_F(DirectoryWalkTest, EachFolderEndsAfterAllBelowItWithItsParentOpen) {
  for (int i = 0; i < 40; ++i) machine.WriteFile("PROD/WIDE/F" + std::to_string(i) + "/X.TXT", "x");
  std::mutex lock;
  std::vector<std::string> ended;
  std::vector<std::string> acted;
  TreeListing listing = ReadTree(
      "C:\\PROD", {},
      [&](dos::FolderHandle, WalkedFolder& folder) {
        std::lock_guard guard(lock);
        acted.push_back(folder.relative);
      },
      [&](dos::FolderHandle parent, const WalkedFolder& folder) {
        // The parent is open: its sub-folder's entry can be read there.
        auto entries = dos::Files().ReadFolder(parent, false);
        std::lock_guard guard(lock);
        bool there = entries.ok() && std::any_of(entries.value.begin(), entries.value.end(),
                                                 [&](const dos::FolderEntry& e) {
                                                   return e.found.name == folder.name;
                                                 });
        EXPECT_TRUE(there) << folder.relative;
        ended.push_back(folder.relative);
      });
  EXPECT_EQ(acted.size(), listing.folders.size());
  EXPECT_EQ(ended.size(), listing.folders.size() - 1);  // all but the top
  for (std::size_t i = 0; i < ended.size(); ++i)
    for (std::size_t later = i + 1; later < ended.size(); ++later)
      EXPECT_NE(ended[later].rfind(ended[i], 0), 0u) << ended[later] << " ended after " << ended[i];
}

TEST_F(DirectoryWalkTest, AVisitOpensTheFoldersListedAgain) {
  TreeListing listing = Read();
  std::mutex lock;
  std::vector<std::string> visited;
  VisitTree("C:\\PROD", listing, [&](dos::FolderHandle folder, WalkedFolder& walked) {
    auto entries = dos::Files().ReadFolder(folder, false);
    std::lock_guard guard(lock);
    EXPECT_EQ(entries.ok() ? entries.value.size() : 0u, walked.entries.size());
    visited.push_back(walked.relative);
  });
  std::sort(visited.begin(), visited.end());
  EXPECT_EQ(visited, (std::vector<std::string>{"", "SUB1\\", "SUB1\\DEEP\\", "SUB2\\"}));
}

}  // namespace
}  // namespace qel
