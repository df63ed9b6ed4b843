#include "launcher/archive_check.h"
#include "launcher/archiver_commands.h"
#include "launcher/archiver_steps.h"
#include "launcher/fatal_error.h"
#include "launcher/product_config.h"
#include "launcher/product_files.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"

namespace qel {

std::string TryRepackProduct() {
  const ProductConfig& config = Config();
  ShowBusy(kCompressingLine);
  if (!MakeProductDirectoryCurrent(config)) return kNoProductDirectory;
  // What the archive must hold before the clean-up may delete anything,
  // files the archiver moves into it included.
  RecordFilesBeforePacking(config);
  // The clean-up would delete what a failed archiver did not store.
  return RunArchiver(kCompressingLine, PackingCommand(config),
                     "Archiver failed, product files kept");
}

void RepackProduct() {
  std::string message = TryRepackProduct();
  if (!message.empty()) FatalError(message);
}

}  // namespace qel
