// "Backup/Delete product archive": the archive attribute cleared over the
// product directory's tree, then the archive backed up and, when it is to be
// made anew, kept aside until its successor is on the disk.
#include "fileutil/file_util.h"
#include "launcher/directory_walk.h"
#include "launcher/kept_archive.h"
#include "launcher/product_files.h"
#include "launcher/product_snapshot.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/paths.h"

namespace qel {
namespace {

constexpr uint8_t kAttrWordAttr = 0x8B, kOutcomeAttr = 0x0A;

// The walk has just read the entries' attributes. Never through a link: what
// one leads to may lie outside the product.
void ClearArchiveBits(dos::FolderHandle folder, WalkedFolder& walked) {
  for (dos::FolderEntry& entry : walked.entries)
    if (entry.kind == dos::EntryKind::kFile && entry.found.attr.Archive())
      dos::Files().SetEntryAttributes(folder, entry,
                                      entry.found.attr.Without(dos::DosAttr::kArchive));
}

// The backup takes the place of the previous one only once it is whole and
// on the disk: written under a temporary name beside it, committed, renamed
// over it, and the folder committed. A copy that fails leaves the previous
// backup as it was.
StepOutcome MakeBackupCopy(ProductRun& run) {
  const ProductConfig& config = run.config;
  const StepOutcome failed = StopWith("Unable to create a backup");
  std::string temporary = FreeTemporaryPath(config.MakeBackup);
  if (temporary.empty()) return failed;
  if (!run.record.Made(temporary)) return RecordNotWritten(run.record);
  if (!CopyFileKeepTime(ArchivePath(config), temporary, true)) {
    EraseFile(temporary);
    return failed;
  }
  dos::FileSystem& files = dos::Files();
  if (!files.RenameOver(dos::DosPath(temporary), BackupPath(config)).ok()) {
    EraseFile(temporary);
    return failed;
  }
  if (!files.CommitDirectory(dos::TrimTrailingBackslash(config.MakeBackup)).ok()) return failed;
  return GoOn();
}

// Whether the run may find the product unchanged after its main program:
// only a product as its archive held it.
bool MayFindUnchanged(const ProductRun& run) {
  return !run.config.RepackUnchanged && run.launch.UnpackedAlone;
}

}  // namespace

StepOutcome ClearArchiveAttributes(ProductRun& run) {
  // A resumed run's files were cleared before the archive went; what has
  // changed since keeps its mark.
  if (run.launch.Resumed) return GoOn();
  ShowStepStatus(kBackupDeleteLine, "Attr", kAttrWordAttr);
  if (!MakeProductDirectoryCurrent(run.config)) return StopWith(kNoProductDirectory);
  dos::SetCurrentDirectoryAndDrive(run.launch.LaunchDirectory);
  // The whole tree, whatever UseSubdirectories says. The same walk tells
  // what the product is before its main program runs: nothing between here
  // and there changes a product file.
  TreeListing listing = ReadTree(ProductTop(run.config), WalkOptions{}, ClearArchiveBits);
  if (MayFindUnchanged(run)) run.launch.Unpacked = SnapshotOf(run.config, listing);
  return GoOn();
}

StepOutcome BackupAndDeleteArchive(ProductRun& run) {
  const ProductConfig& config = run.config;
  if (config.FirstTime || run.launch.Resumed) {
    ShowNotApplicable(kBackupDeleteLine);
    return GoOn();
  }
  ShowBusy(kBackupDeleteLine);
  const bool backup = !config.MakeBackup.empty();
  // The backup is complete before the archive may go.
  if (backup) {
    StepOutcome copied = MakeBackupCopy(run);
    if (copied.Stops()) return copied;
  }
  StepOutcome kept = KeepArchiveAside(run);
  if (kept.Stops()) return kept;
  if (run.launch.Unpacked.taken) WaitPastSnapshot(run.launch.Unpacked);
  if (config.CreateNew) {
    ShowStepStatus(kBackupDeleteLine, backup ? "Backup & Delete" : "Delete", kOutcomeAttr);
  } else if (backup) {
    ShowStepStatus(kBackupDeleteLine, "Backup", kOutcomeAttr);
  } else {
    ShowNotApplicable(kBackupDeleteLine);
  }
  return GoOn();
}

}  // namespace qel
