#include "launcher/archive_backup.h"

#include "fileutil/file_util.h"
#include "launcher/directory_walk.h"
#include "launcher/fatal_error.h"
#include "launcher/launch_state.h"
#include "launcher/product_files.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/paths.h"

namespace qel {
namespace {

constexpr uint8_t kAttrWordAttr = 0x8B, kOutcomeAttr = 0x0A;

// The search has just read the entry's attributes.
void ClearArchiveBit(std::string_view, const dos::FoundFile& entry) {
  if (entry.attr.Archive())
    dos::Files().SetAttributes(dos::DosPath(entry.name),
                               entry.attr.Without(dos::DosAttr::kArchive));
}

}  // namespace

std::string ClearArchiveAttributesOf(const ProductConfig& config,
                                     std::string_view launchDirectory) {
  ShowStepStatus(kBackupDeleteLine, "Attr", kAttrWordAttr);
  if (!MakeProductDirectoryCurrent(config)) return kNoProductDirectory;
  // The whole tree, whatever UseSubdirectories says.
  WalkDirectoryTree({kEveryEntry, ClearArchiveBit, {}});
  dos::SetCurrentDirectoryAndDrive(launchDirectory);
  return {};
}

std::string BackupAndDeleteArchiveOf(const ProductConfig& config) {
  if (config.FirstTime) {
    ShowNotApplicable(kBackupDeleteLine);
    return {};
  }
  ShowBusy(kBackupDeleteLine);
  const bool backup = !config.MakeBackup.empty();
  if (backup) {
    EraseFile(BackupPath(config));
    // The backup is complete before the archive may go.
    if (!CopyFileKeepTime(ArchivePath(config), BackupPath(config)))
      return "Unable to create a backup";
  }
  if (config.CreateNew) EraseFile(ArchivePath(config));
  if (config.CreateNew) {
    ShowStepStatus(kBackupDeleteLine, backup ? "Backup & Delete" : "Delete", kOutcomeAttr);
  } else if (backup) {
    ShowStepStatus(kBackupDeleteLine, "Backup", kOutcomeAttr);
  } else {
    ShowNotApplicable(kBackupDeleteLine);
  }
  return {};
}

void ClearArchiveAttributes() {
  std::string message = ClearArchiveAttributesOf(Config(), Launch().LaunchDirectory);
  if (!message.empty()) FatalError(message);
}

void BackupAndDeleteArchive() {
  std::string message = BackupAndDeleteArchiveOf(Config());
  if (!message.empty()) FatalError(message);
}

}  // namespace qel
