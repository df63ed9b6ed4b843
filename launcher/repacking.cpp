#include "fileutil/file_util.h"
#include "launcher/archive_check.h"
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

std::string TryRepackProduct() {
  const ProductConfig& config = Config();
  const LaunchState& launch = Launch();
  ShowBusy(kCompressingLine);
  if (!dos::SetCurrentDirectoryAndDrive(TrimTrailingBackslash(config.ProductDirectory)))
    return "Unable to ChDir to product-directory";
  // What the archive must hold before the clean-up may delete anything,
  // files the archiver moves into it included.
  RecordFilesBeforePacking(config);
  ArchiverCommand command = PackingCommand(config);
  uint16_t result = RunChild(command.program, command.parameters);
  dos::SetCurrentDirectoryAndDrive(launch.LaunchDirectory);
  if (result != 0) return "Error (" + std::to_string(result) + ") while calling archiver";
  ShowArchiverErrorlevel(kCompressingLine, launch.ArchiverExitCode);
  // The clean-up would delete what a failed archiver did not store.
  if (launch.ArchiverExitCode != 0) return "Archiver failed, product files kept";
  return {};
}

void RepackProduct() {
  std::string message = TryRepackProduct();
  if (!message.empty()) FatalError(message);
}

}  // namespace qel
