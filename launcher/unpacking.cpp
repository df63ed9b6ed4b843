#include "launcher/archiver_commands.h"
#include "launcher/archiver_steps.h"
#include "launcher/product_files.h"
#include "launcher/status_screen.h"
#include "platform/paths.h"

namespace qel {

StepOutcome UnpackProductArchive(ProductRun& run) {
  const ProductConfig& config = run.config;
  if (config.FirstTime) {
    ShowStepStatus(kDecompressLine, "N/A", 0x0E);
    return GoOn();
  }
  if (run.launch.Resumed) {
    ShowStepStatus(kDecompressLine, "Resumed", 0x0E);
    return GoOn();
  }
  ShowBusy(kDecompressLine);
  if (!MakeProductDirectoryCurrent(config)) return StopWith(kNoProductDirectory);
  if (!dos::FileExists(ArchivePath(config))) return StopWith("Product-archive does not exist");
  // Whatever it could not extract would be lost once the archive is
  // deleted and made anew: the run stops while archive and backup stand.
  return RunArchiver(run, kDecompressLine, UnpackingCommand(config),
                     "Archiver failed, product-archive kept");
}

}  // namespace qel
