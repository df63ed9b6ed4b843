#include "launcher/archiver_commands.h"
#include "launcher/archiver_steps.h"
#include "launcher/fatal_error.h"
#include "launcher/product_config.h"
#include "launcher/product_files.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/paths.h"

namespace qel {

std::string TryUnpackProductArchive() {
  const ProductConfig& config = Config();
  if (config.FirstTime) {
    ShowStepStatus(kDecompressLine, "N/A", 0x0E);
    return {};
  }
  ShowBusy(kDecompressLine);
  if (!MakeProductDirectoryCurrent(config)) return kNoProductDirectory;
  if (!dos::FileExists(ArchivePath(config))) return "Product-archive does not exist";
  // Whatever it could not extract would be lost once the archive is
  // deleted and made anew: the run stops while archive and backup stand.
  return RunArchiver(kDecompressLine, UnpackingCommand(config),
                     "Archiver failed, product-archive kept");
}

void UnpackProductArchive() {
  std::string message = TryUnpackProductArchive();
  if (!message.empty()) FatalError(message);
}

}  // namespace qel
