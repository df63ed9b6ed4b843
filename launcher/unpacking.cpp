#include <string>

#include "launcher/archiver_commands.h"
#include "launcher/archiver_steps.h"
#include "launcher/kept_archive.h"
#include "launcher/product_files.h"
#include "launcher/product_restore.h"
#include "launcher/status_screen.h"
#include "platform/paths.h"

namespace qel {
namespace {

constexpr uint8_t kYellow = 0x0E;

// "Resumed" over whatever the line showed before.
void ShowResumed() {
  ShowStepStatus(kDecompressLine, std::string(19, ' '), kYellow);
  ShowStepStatus(kDecompressLine, "Resumed", kYellow);
}

}  // namespace

StepOutcome UnpackProductArchive(ProductRun& run) {
  const ProductConfig& config = run.config;
  if (config.FirstTime) {
    ShowStepStatus(kDecompressLine, "N/A", kYellow);
    return GoOn();
  }
  if (run.launch.Resumed) {
    // The kept archive holds what the cut-short run had not on the disk.
    if (run.launch.ArchiveKeptAside) {
      ShowBusy(kDecompressLine);
      StepOutcome restored =
          RestoreProductFiles(run, KeptArchivePath(config), kDecompressLine, false);
      if (restored.Stops()) return restored;
    }
    ShowResumed();
    return GoOn();
  }
  ShowBusy(kDecompressLine);
  if (!MakeProductDirectoryCurrent(config)) return StopWith(kNoProductDirectory);
  if (!dos::FileExists(ArchivePath(config))) return StopWith("Product-archive does not exist");
  // Files a run cut short left: an unpacker would keep a copy that has the
  // member's date, whole or not. Whatever it could not extract would be
  // lost once the archive is made anew: the run stops while archive and
  // backup stand.
  run.launch.UnpackedAlone = false;
  if (HoldsProductFiles(config))
    return RestoreProductFiles(run, ArchivePath(config), kDecompressLine,
                               run.launch.ArchiveHoldsLatest);
  StepOutcome unpacked = RunArchiver(run, kDecompressLine, UnpackingCommand(config),
                                     "Archiver failed, product-archive kept");
  run.launch.UnpackedAlone = !unpacked.Stops();
  return unpacked;
}

}  // namespace qel
