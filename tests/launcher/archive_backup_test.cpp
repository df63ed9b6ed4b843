// "Backup/Delete product archive": archive attributes cleared over the whole
// tree, then the outcome table of backing up and deleting the archive.
#include <gtest/gtest.h>

#include <cstring>

#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/dos_files.h"
#include "platform/paths.h"
#include "tests/launcher/step_machine.h"
#include "tests/testkit/faulty_files.h"

namespace qel {
namespace {

using qeltest::StatusAttr;
using qeltest::StatusText;
using qeltest::TempMachine;

constexpr int64_t kArchiveTime = 1700000000;  // 2023-11-14, an even second

dos::DosAttr AttrOf(const char* path) {
  return dos::Files().GetAttributes(dos::DosPath(path)).value;
}

class ArchiveBackupTest : public testing::Test {
 protected:
  void SetUp() override {
    machine.WriteFile("ARC/EDITOR.ZIP", "the product archive");
    qeltest::SetHostTime(machine.Host("ARC/EDITOR.ZIP"), kArchiveTime);
  }
  TempMachine machine{qeltest::StepMachineOptions()};
  qeltest::StepRun step;
  ProductConfig& config = step.config;
};

TEST_F(ArchiveBackupTest, ArchiveAttributesGoEverywhereInTheTreeOtherBitsStay) {
  machine.WriteFile("PROD/A.TXT", "a");
  machine.WriteFile("PROD/SUB/DEEP/B.TXT", "b");
  machine.WriteFile("PROD/SUB/H.TXT", "h");
  ASSERT_TRUE(dos::Files()
                  .SetAttributes("C:\\PROD\\SUB\\H.TXT",
                                 dos::DosAttr(dos::DosAttr::kHidden | dos::DosAttr::kArchive))
                  .ok());
  config.UseSubdirectories = false;  // the whole tree all the same
  ShowBusy(kBackupDeleteLine);
  EXPECT_EQ(ClearArchiveAttributes(step.run).message, "");
  EXPECT_EQ(AttrOf("C:\\PROD\\A.TXT"), dos::kNormalFile);
  EXPECT_EQ(AttrOf("C:\\PROD\\SUB\\DEEP\\B.TXT"), dos::kNormalFile);
  EXPECT_EQ(AttrOf("C:\\PROD\\SUB\\H.TXT"), dos::DosAttr(dos::DosAttr::kHidden));
  EXPECT_EQ(AttrOf("C:\\ARC\\EDITOR.ZIP"), dos::kArchiveOnly);
  EXPECT_EQ(StatusText(kBackupDeleteLine, 4), "Attr");
  EXPECT_EQ(StatusAttr(kBackupDeleteLine), 0x8B);
  EXPECT_EQ(dos::CurrentDirectoryText(), qeltest::kLaunchDirectory);
}

TEST_F(ArchiveBackupTest, AProductDirectoryThatCannotBeMadeCurrentStops) {
  config.ProductDirectory = "C:\\GONE\\";
  EXPECT_EQ(ClearArchiveAttributes(step.run).message, "Unable to ChDir to product-directory");
}

TEST_F(ArchiveBackupTest, TheOutcomeTable) {
  struct Case {
    bool firstTime, createNew, backup;
    const char* text;
    uint8_t attr;
    bool archiveStays, backupMade;
  };
  const Case cases[] = {
      {true, true, true, "N/A ", 0x0E, true, false},
      {true, false, false, "N/A ", 0x0E, true, false},
      {false, true, true, "Backup & Delete", 0x0A, false, true},
      {false, true, false, "Delete", 0x0A, false, false},
      {false, false, true, "Backup", 0x0A, true, true},
      {false, false, false, "N/A ", 0x0E, true, false},
  };
  for (const Case& c : cases) {
    TempMachine fresh{qeltest::StepMachineOptions()};
    fresh.WriteFile("ARC/EDITOR.ZIP", "the product archive");
    qeltest::SetHostTime(fresh.Host("ARC/EDITOR.ZIP"), kArchiveTime);
    qeltest::StepRun freshRun;
    ProductConfig& run = freshRun.config;
    run.FirstTime = c.firstTime;
    run.CreateNew = c.createNew;
    if (c.backup) run.MakeBackup = "C:\\BAK\\";
    ShowStepStatus(kBackupDeleteLine, "Attr", 0x8B);
    std::string label = std::string(c.text) + (c.firstTime ? " first time" : "");
    EXPECT_EQ(BackupAndDeleteArchive(freshRun.run).message, "") << label;
    EXPECT_EQ(StatusText(kBackupDeleteLine, 16),
              std::string(c.text) + std::string(16 - strlen(c.text), ' '))
        << label;
    EXPECT_EQ(StatusAttr(kBackupDeleteLine), c.attr) << label;
    EXPECT_EQ(fresh.Exists("ARC/EDITOR.ZIP"), c.archiveStays) << label;
    ASSERT_EQ(fresh.Exists("BAK/EDITOR.BAK"), c.backupMade) << label;
    if (!c.backupMade) continue;
    EXPECT_EQ(fresh.ReadFile("BAK/EDITOR.BAK"), "the product archive") << label;
    EXPECT_EQ(qeltest::HostTime(fresh.Host("BAK/EDITOR.BAK")), kArchiveTime) << label;
    EXPECT_TRUE(AttrOf("C:\\BAK\\EDITOR.BAK").Archive()) << label;
  }
}

TEST_F(ArchiveBackupTest, ASecondRunReplacesTheBackup) {
  machine.WriteFile("BAK/EDITOR.BAK", "an older archive, and longer than this one");
  config.MakeBackup = "C:\\BAK\\";
  config.CreateNew = false;
  EXPECT_EQ(BackupAndDeleteArchive(step.run).message, "");
  EXPECT_EQ(machine.ReadFile("BAK/EDITOR.BAK"), "the product archive");
}

TEST_F(ArchiveBackupTest, AFailedBackupKeepsTheArchiveAndLeavesNoPartialCopy) {
  config.MakeBackup = "C:\\BAK\\";
  qeltest::FaultyFiles faulty;
  faulty.DiskFullAfter(5);
  EXPECT_EQ(BackupAndDeleteArchive(step.run).message, "Unable to create a backup");
  EXPECT_EQ(machine.ReadFile("ARC/EDITOR.ZIP"), "the product archive");
  EXPECT_FALSE(machine.Exists("BAK/EDITOR.BAK"));
  EXPECT_EQ(StatusText(kBackupDeleteLine, 4), "Busy");
}

}  // namespace
}  // namespace qel
