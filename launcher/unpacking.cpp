#include "fileutil/file_util.h"
#include "launcher/archiver_commands.h"
#include "launcher/archiver_steps.h"
#include "launcher/fatal_error.h"
#include "launcher/launch_state.h"
#include "launcher/product_config.h"
#include "launcher/runner.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/paths.h"

namespace qel {

std::string TryUnpackProductArchive() {
  const ProductConfig& config = Config();
  const LaunchState& launch = Launch();
  if (config.FirstTime) {
    ShowStepStatus(kDecompressLine, "N/A", 0x0E);
    return {};
  }
  ShowBusy(kDecompressLine);
  if (!dos::SetCurrentDirectoryAndDrive(TrimTrailingBackslash(config.ProductDirectory)))
    return "Unable to ChDir to product-directory";
  if (!dos::FileExists(ArchivePath(config))) return "Product-archive does not exist";
  ArchiverCommand command = UnpackingCommand(config);
  uint16_t result = RunChild(command.program, command.parameters);
  dos::SetCurrentDirectoryAndDrive(launch.LaunchDirectory);
  if (result != 0) return "Error (" + std::to_string(result) + ") while calling archiver";
  ShowArchiverErrorlevel(kDecompressLine, launch.ArchiverExitCode);
  // Whatever it could not extract would be lost once the archive is
  // deleted and made anew: the run stops while archive and backup stand.
  if (launch.ArchiverExitCode != 0) return "Archiver failed, product-archive kept";
  return {};
}

void UnpackProductArchive() {
  std::string message = TryUnpackProductArchive();
  if (!message.empty()) FatalError(message);
}

}  // namespace qel
