// The two clean-up steps: every file deleted but the archive, once the
// archive holds them; emptied sub-directories removed from the bottom up.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "launcher/archive_check.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/paths.h"
#include "tests/archive/samples.h"
#include "tests/launcher/step_machine.h"

namespace qel {
namespace {

using qeltest::StatusAttr;
using qeltest::StatusText;
using qeltest::TempMachine;
using qeltest::ZipMember;

qeltest::MachineOptions WithDrives(qeltest::MachineOptions options, std::string drives) {
  options.drives = std::move(drives);
  return options;
}

class CleanUpTest : public testing::Test {
 protected:
  void SetUp() override {
    ForgetFilesBeforePacking();
    Put("PROD/A.TXT", "a");
    Put("PROD/SUB/B.TXT", "bb");
    Put("PROD/SUB/DEEP/C.TXT", "ccc");
    PackTo("ARC/EDITOR.ZIP");
  }
  void Put(const std::string& file, const std::string& content) {
    machine.WriteFile(file, content);
    packed.push_back({file.substr(5), content});  // the name below PROD/
  }
  // An archive holding every file put so far, as the packing archiver would.
  void PackTo(const std::string& archive) { machine.WriteFile(archive, qeltest::Zip(packed)); }

  // D: is the same folder as C:, E: the product directory.
  TempMachine machine{WithDrives(qeltest::StepMachineOptions(), "C=%ROOT%;D=%ROOT%;E=%ROOT%/PROD")};
  qeltest::StepRun step;
  ProductConfig& config = step.config;
  std::vector<ZipMember> packed;
};

TEST_F(CleanUpTest, EveryFileGoesAndTheEmptiedTreeAfterIt) {
  ASSERT_TRUE(dos::Files()
                  .SetAttributes("C:\\PROD\\A.TXT",
                                 dos::DosAttr(dos::DosAttr::kReadOnly | dos::DosAttr::kHidden))
                  .ok());
  // The folders emptied go with their files, bottom up.
  qeltest::StepFiles files;
  EXPECT_EQ(DeleteRemainingFiles(step.run).message, "");
  EXPECT_EQ(StatusText(kDeleteFilesLine, 4), "Done");
  EXPECT_EQ(StatusAttr(kDeleteFilesLine), 0x0B);
  EXPECT_FALSE(machine.Exists("PROD/A.TXT"));
  EXPECT_FALSE(machine.Exists("PROD/SUB/DEEP/C.TXT"));
  EXPECT_TRUE(machine.Exists("ARC/EDITOR.ZIP"));
  EXPECT_EQ(dos::CurrentDirectoryText(), qeltest::kLaunchDirectory);
  EXPECT_EQ(files.removedDirectories, (std::vector<std::string>{"DEEP", "SUB"}));
  EXPECT_FALSE(machine.Exists("PROD/SUB"));

  RemoveRemainingDirectories(step.run);
  EXPECT_TRUE(machine.Exists("PROD"));
  EXPECT_EQ(StatusText(kDeleteDirectoriesLine, 4), "Done");
  EXPECT_EQ(dos::CurrentDirectoryText(), qeltest::kLaunchDirectory);
}

// A link the archive holds goes as a link (the unpacker makes it again);
// one it does not hold stays, as does what any link leads to.
TEST_F(CleanUpTest, LinksTheArchiveHoldsGoAsLinksAndTheOthersStay) {
  namespace fs = std::filesystem;
  machine.WriteFile("MINE/KEEP.TXT", "mine");
  std::string mine = machine.Host("MINE/KEEP.TXT");
  chmod(mine.c_str(), 0444);
  fs::create_directory_symlink(machine.Host("MINE"), machine.Host("PROD/SUB/MINE"));
  fs::create_symlink(machine.Host("NOWHERE"), machine.Host("PROD/SUB/DEEP/DANGLING"));
  fs::create_symlink(mine, machine.Host("PROD/KEEP.LNK"));
  fs::create_symlink("B.TXT", machine.Host("PROD/SUB/NEAR.LNK"));
  // Named as QEL names its own files: no packer stores it, and it stays.
  fs::create_symlink("B.TXT", machine.Host("PROD/SUB/~Q0A0B0C.002"));
  // The archive holds the last two: as PKZIP stores a link, its target the data.
  packed.push_back({"KEEP.LNK", mine});
  packed.push_back({"SUB/NEAR.LNK", "B.TXT"});
  PackTo("ARC/EDITOR.ZIP");
  EXPECT_EQ(DeleteRemainingFiles(step.run).message, "");
  RemoveRemainingDirectories(step.run);
  EXPECT_FALSE(fs::exists(fs::symlink_status(machine.Host("PROD/KEEP.LNK"))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(machine.Host("PROD/SUB/NEAR.LNK"))));
  EXPECT_EQ(fs::read_symlink(machine.Host("PROD/SUB/~Q0A0B0C.002")), "B.TXT");
  EXPECT_EQ(fs::read_symlink(machine.Host("PROD/SUB/MINE")), machine.Host("MINE"));
  EXPECT_EQ(fs::read_symlink(machine.Host("PROD/SUB/DEEP/DANGLING")), machine.Host("NOWHERE"));
  EXPECT_EQ(machine.ReadFile("MINE/KEEP.TXT"), "mine");
  struct stat info {};
  ASSERT_EQ(stat(mine.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  // The files went, and the folders but those that hold a link.
  for (const char* gone : {"PROD/A.TXT", "PROD/SUB/B.TXT", "PROD/SUB/DEEP/C.TXT"})
    EXPECT_FALSE(machine.Exists(gone)) << gone;
}

// Files named like those of our own making are no product files, and the
// archive does not hold them; none is this run's (it removes its own as it
// goes, and what a run cut short left the next run removes by its record):
// a user's file of such a name, another run's swap file, another product's
// run record. All stay, and the run names those that are not records.
TEST_F(CleanUpTest, FilesNamedLikeOurOwnStayAndTheRunSaysSo) {
  for (const char* own : {"PROD/~Q0A0B0C.001", "PROD/SUB/QEL$$$$$.SW1", "PROD/QEL$$$$$.SW2",
                          "PROD/QEL$OTHER.RUN", "PROD/SUB/qel$dem.run"})
    machine.WriteFile(own, "ours");
  auto live = dos::Files().Open("C:\\PROD\\QEL$$$$$.SW2", dos::kOpenReadWrite | dos::kDenyAll);
  ASSERT_TRUE(live.ok());
  EXPECT_EQ(DeleteRemainingFiles(step.run).message, "");
  dos::Files().Close(live.value);
  EXPECT_EQ(StatusText(kDeleteFilesLine, 4), "Done");
  for (const char* kept : {"PROD/~Q0A0B0C.001", "PROD/SUB/QEL$$$$$.SW1", "PROD/QEL$$$$$.SW2",
                           "PROD/QEL$OTHER.RUN", "PROD/SUB/qel$dem.run"})
    EXPECT_EQ(machine.ReadFile(kept), "ours") << kept;
  EXPECT_EQ(
      step.launch.Notices,
      (std::vector<std::string>{
          "Kept, not packed: named as QEL names its own files", "  QEL$$$$$.SW2: rename or move it",
          "  ~Q0A0B0C.001: rename or move it", "  SUB\\QEL$$$$$.SW1: rename or move it"}));
  EXPECT_FALSE(machine.Exists("PROD/A.TXT"));
}

TEST_F(CleanUpTest, TheArchiveInTheProductDirectoryStaysHoweverItsDirectoryIsWritten) {
  PackTo("PROD/editor.zip");
  std::filesystem::create_directory_symlink(machine.Host("PROD"), machine.Host("LINK"));
  for (const char* directory : {"C:\\PROD\\", "c:\\prod\\", "C:/PROD/", "C:\\WORK\\..\\PROD\\.\\",
                                "D:\\PROD\\", "E:\\", "C:\\LINK\\"}) {
    config.ProductArchiveDirectory = directory;
    EXPECT_EQ(DeleteRemainingFiles(step.run).message, "") << directory;
    EXPECT_TRUE(machine.Exists("PROD/editor.zip")) << directory;
  }
  EXPECT_FALSE(machine.Exists("PROD/A.TXT"));
}

TEST_F(CleanUpTest, WithoutSubdirectoriesOnlyTheProductDirectorysOwnFilesGo) {
  config.UseSubdirectories = false;
  EXPECT_EQ(DeleteRemainingFiles(step.run).message, "");
  EXPECT_FALSE(machine.Exists("PROD/A.TXT"));
  EXPECT_TRUE(machine.Exists("PROD/SUB/B.TXT"));
  RemoveRemainingDirectories(step.run);
  EXPECT_EQ(StatusText(kDeleteDirectoriesLine, 4), "N/A ");
  EXPECT_EQ(StatusAttr(kDeleteDirectoriesLine), 0x0E);
  EXPECT_TRUE(machine.Exists("PROD/SUB/DEEP/C.TXT"));
}

TEST_F(CleanUpTest, WhatCannotBeDeletedStaysWithTheDirectoriesAboveIt) {
  qeltest::StepFiles files;
  files.refuseDeleting = {"C.TXT"};
  machine.MakeFolder("PROD/EMPTY");
  EXPECT_EQ(DeleteRemainingFiles(step.run).message, "");
  RemoveRemainingDirectories(step.run);
  EXPECT_TRUE(machine.Exists("PROD/SUB/DEEP/C.TXT"));
  EXPECT_FALSE(machine.Exists("PROD/SUB/B.TXT"));
  EXPECT_FALSE(machine.Exists("PROD/EMPTY"));
  EXPECT_EQ(StatusText(kDeleteFilesLine, 4), "Done");
  EXPECT_EQ(StatusText(kDeleteDirectoriesLine, 4), "Done");
}

TEST_F(CleanUpTest, AHiddenDirectoryLosesItsFilesButStays) {
  ASSERT_TRUE(
      dos::Files().SetAttributes("C:\\PROD\\SUB", dos::DosAttr(dos::DosAttr::kHidden)).ok());
  EXPECT_EQ(DeleteRemainingFiles(step.run).message, "");
  RemoveRemainingDirectories(step.run);
  EXPECT_FALSE(machine.Exists("PROD/SUB/DEEP/C.TXT"));
  EXPECT_TRUE(machine.Exists("PROD/SUB/DEEP"));
}

TEST_F(CleanUpTest, ASystemDirectoryStaysAndSoDoesTheFolderThatHoldsIt) {
  ASSERT_TRUE(
      dos::Files().SetAttributes("C:\\PROD\\SUB\\DEEP", dos::DosAttr(dos::DosAttr::kSystem)).ok());
  EXPECT_EQ(DeleteRemainingFiles(step.run).message, "");
  RemoveRemainingDirectories(step.run);
  EXPECT_FALSE(machine.Exists("PROD/SUB/DEEP/C.TXT"));
  EXPECT_FALSE(machine.Exists("PROD/SUB/B.TXT"));
  EXPECT_TRUE(machine.Exists("PROD/SUB/DEEP"));
}

TEST_F(CleanUpTest, AProductDirectoryThatCannotBeMadeCurrent) {
  config.ProductDirectory = "C:\\GONE\\";
  EXPECT_EQ(DeleteRemainingFiles(step.run).message, "Unable to ChDir to product-directory");
  RemoveRemainingDirectories(step.run);
  EXPECT_EQ(StatusText(kDeleteDirectoriesLine, 4), "Busy");  // and nothing more
}

TEST_F(CleanUpTest, NothingIsDeletedWhenTheArchiveLacksAFile) {
  Put("PROD/SUB/LEFTOUT.TXT", "not packed");
  packed.pop_back();
  PackTo("ARC/EDITOR.ZIP");
  EXPECT_EQ(DeleteRemainingFiles(step.run).message, "Archive incomplete, product files kept");
  EXPECT_EQ(StatusText(kDeleteFilesLine, 4), "Busy");
  for (const char* file : {"PROD/A.TXT", "PROD/SUB/B.TXT", "PROD/SUB/LEFTOUT.TXT"})
    EXPECT_TRUE(machine.Exists(file)) << file;
}

}  // namespace
}  // namespace qel
