#include "launcher/archive_check.h"
#include "launcher/archiver_commands.h"
#include "launcher/archiver_steps.h"
#include "launcher/interrupted_run.h"
#include "launcher/product_files.h"
#include "launcher/status_screen.h"
#include "platform/paths.h"

namespace qel {

StepOutcome RepackProduct(ProductRun& run) {
  const ProductConfig& config = run.config;
  ShowBusy(kCompressingLine);
  if (!MakeProductDirectoryCurrent(config)) return StopWith(kNoProductDirectory);
  // What the archive must hold before the clean-up may delete anything,
  // files the archiver moves into it included.
  RecordFilesBeforePacking(config);
  // Whatever of the archivers' own it finds there before it starts is none
  // of its making.
  run.record.Temporaries(TemporariesIn(config.TemporaryArchiveDir));
  if (!dos::SameDirectory(config.TemporaryArchiveDir, config.ProductArchiveDirectory))
    run.record.Temporaries(TemporariesIn(config.ProductArchiveDirectory));
  // The clean-up would delete what a failed archiver did not store.
  return RunArchiver(run, kCompressingLine, PackingCommand(config, run.launch.Resumed),
                     "Archiver failed, product files kept");
}

}  // namespace qel
