// "Delete of remaining sub-directories": the emptied ones, bottom up.
#include "launcher/directory_walk.h"
#include "launcher/product_files.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/paths.h"

namespace qel {

// Never stops the run: what cannot be removed stays.
StepOutcome RemoveRemainingDirectories(ProductRun& run) {
  const ProductConfig& config = run.config;
  if (!config.UseSubdirectories) {
    ShowNotApplicable(kDeleteDirectoriesLine);
    return GoOn();
  }
  ShowBusy(kDeleteDirectoriesLine);
  if (!MakeProductDirectoryCurrent(config)) return GoOn();
  dos::SetCurrentDirectoryAndDrive(run.launch.LaunchDirectory);
  // Hidden and system directories are neither entered nor removed; one
  // that still holds something stays.
  WalkOptions options;
  options.hiddenFolders = false;
  options.onTheCores = false;
  ReadTree(ProductTop(config), options, {},
           [](dos::FolderHandle parent, const WalkedFolder& folder) {
             dos::Files().RemoveSubFolder(parent, folder.name);
           });
  ShowDone(kDeleteDirectoriesLine);
  return GoOn();
}

}  // namespace qel
