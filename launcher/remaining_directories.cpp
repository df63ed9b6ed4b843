// "Delete of remaining sub-directories": the emptied ones, bottom up.
#include <string>

#include "launcher/directory_walk.h"
#include "launcher/product_files.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/paths.h"

namespace qel {
namespace {

// A directory just left is a sub-directory of the current one: a full path
// too long for a DOS path would be cut to name another, its own name fits.
void RemoveFinished(std::string_view directory) {
  dos::DosPath path;
  if (!dos::ToDosPath(directory, path)) path = dos::BaseName(directory);
  dos::Files().RemoveDirectory(path);  // one that still holds something stays
}

}  // namespace

// Never stops the run: what cannot be removed stays.
StepOutcome RemoveRemainingDirectories(ProductRun& run) {
  const ProductConfig& config = run.config;
  if (!config.UseSubdirectories) {
    ShowNotApplicable(kDeleteDirectoriesLine);
    return GoOn();
  }
  ShowBusy(kDeleteDirectoriesLine);
  if (!MakeProductDirectoryCurrent(config)) return GoOn();
  // Hidden and system directories are neither entered nor removed.
  WalkDirectoryTree({dos::DosAttr(dos::DosAttr::kDirectory), {}, RemoveFinished});
  dos::SetCurrentDirectoryAndDrive(run.launch.LaunchDirectory);
  ShowDone(kDeleteDirectoriesLine);
  return GoOn();
}

}  // namespace qel
