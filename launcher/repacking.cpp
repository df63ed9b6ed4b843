#include "launcher/archive_check.h"
#include "launcher/archiver_commands.h"
#include "launcher/archiver_steps.h"
#include "launcher/product_files.h"
#include "launcher/status_screen.h"

namespace qel {

StepOutcome RepackProduct(ProductRun& run) {
  const ProductConfig& config = run.config;
  ShowBusy(kCompressingLine);
  if (!MakeProductDirectoryCurrent(config)) return StopWith(kNoProductDirectory);
  // What the archive must hold before the clean-up may delete anything,
  // files the archiver moves into it included.
  RecordFilesBeforePacking(config);
  // The clean-up would delete what a failed archiver did not store.
  return RunArchiver(run, kCompressingLine, PackingCommand(config),
                     "Archiver failed, product files kept");
}

}  // namespace qel
