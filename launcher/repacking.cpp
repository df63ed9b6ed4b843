#include "launcher/archive_check.h"
#include "launcher/archiver_commands.h"
#include "launcher/archiver_steps.h"
#include "launcher/interrupted_run.h"
#include "launcher/kept_archive.h"
#include "launcher/packing_trouble.h"
#include "launcher/product_files.h"
#include "launcher/product_snapshot.h"
#include "launcher/setting_help.h"
#include "launcher/status_screen.h"
#include "platform/dos_files.h"
#include "platform/paths.h"
#include "settings/archivers.h"

namespace qel {
namespace {

// The packer says so by its exit code, or in its last lines.
bool RanOutOfRoom(const ProductConfig& config, const ArchiverSaid& said) {
  const settings::ArchiveKind* kind = settings::FindArchiveKind(config.UseArchiver);
  if (kind && (said.exitWord & 0xFF) == kind->packer.diskFullCode && (said.exitWord >> 8) == 0)
    return true;
  for (const std::string& line : said.lines)
    if (dos::DosUpper(line).find("DISK FULL") != std::string::npos) return true;
  return false;
}

std::string OutOfRoomHelp(const ProductConfig& config) {
  std::string folder(dos::TrimTrailingBackslash(PackingFolder(config)));
  std::string text = "The new archive did not fit in " + WithHostPath(folder);
  if (auto disk = dos::Files().GetDiskFree(dos::DriveOf(folder)); disk.ok())
    text += ", which has " +
            std::to_string(uint64_t{disk.value.freeClusters} * disk.value.sectorsPerCluster *
                           disk.value.bytesPerSector) +
            " bytes free";
  text += ". Free room there";
  if (PackingFolder(config).view() == config.TemporaryArchiveDir.view())
    text += ", or set TemporaryArchiveDir to a folder on a drive with more";
  return text + "; then QEL " + std::string(config.ProductName.view()) + " packs the product back.";
}

constexpr uint8_t kUnchangedAttr = 0x0B;

// The main program changed, added and removed nothing: the archive as it
// was is the product's archive still, and it goes back under its name (in
// update mode it never left) instead of being made again.
bool LeftUnchanged(ProductRun& run, const TreeListing& now) {
  const LaunchState& launch = run.launch;
  // Only an archive that is still there, kept aside or updated in place.
  bool archiveThere = launch.ArchiveKeptAside ||
                      (!run.config.CreateNew && dos::FileExists(ArchivePath(run.config)));
  if (!launch.Unpacked.taken || !archiveThere) return false;
  if (!SameProduct(launch.Unpacked, SnapshotOf(run.config, now))) return false;
  return PutKeptArchiveBack(run);
}

}  // namespace

StepOutcome RepackProduct(ProductRun& run) {
  const ProductConfig& config = run.config;
  ShowBusy(kCompressingLine);
  if (!MakeProductDirectoryCurrent(config)) return StopWith(kNoProductDirectory);
  // One walk tells whether anything changed and, if so, what the archive
  // must hold before the clean-up may delete anything, files the archiver
  // moves into it included.
  TreeListing now = ReadProductFiles(config, false);
  if (LeftUnchanged(run, now)) {
    run.launch.LeftUnchanged = std::move(now);
    dos::SetCurrentDirectoryAndDrive(run.launch.LaunchDirectory);
    ShowStepStatus(kCompressingLine, "Unchanged", kUnchangedAttr);
    return GoOn();
  }
  RecordFilesBeforePacking(config, now);
  // Whatever of the archivers' own it finds there before it starts is none
  // of its making.
  if (!run.record.Temporaries(TemporariesIn(config.TemporaryArchiveDir)))
    return RecordNotWritten(run.record);
  if (!dos::SameDirectory(config.TemporaryArchiveDir, config.ProductArchiveDirectory) &&
      !run.record.Temporaries(TemporariesIn(config.ProductArchiveDirectory)))
    return RecordNotWritten(run.record);
  // The clean-up would delete what a failed archiver did not store.
  // A resumed run packs anew unless its archive is there to update.
  bool anew = run.launch.Resumed && !dos::FileExists(ArchivePath(config));
  StepOutcome packed = RunArchiver(run, kCompressingLine, PackingCommand(config, anew),
                                   "Archiver failed, product files kept");
  if (!packed.archiverFailed) return packed;
  if (packed.archiver && RanOutOfRoom(config, *packed.archiver))
    packed.explanation.push_back(OutOfRoomHelp(config));
  return PackingFailed(run, std::move(packed));
}

}  // namespace qel
