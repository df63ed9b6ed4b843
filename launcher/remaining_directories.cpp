#include <string>

#include "launcher/clean_up.h"
#include "launcher/directory_walk.h"
#include "launcher/launch_state.h"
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

void RemoveRemainingDirectoriesOf(const ProductConfig& config, std::string_view launchDirectory) {
  if (!config.UseSubdirectories) {
    ShowNotApplicable(kDeleteDirectoriesLine);
    return;
  }
  ShowBusy(kDeleteDirectoriesLine);
  if (!MakeProductDirectoryCurrent(config)) return;
  // Hidden and system directories are neither entered nor removed.
  WalkDirectoryTree({dos::DosAttr(dos::DosAttr::kDirectory), {}, RemoveFinished});
  dos::SetCurrentDirectoryAndDrive(launchDirectory);
  ShowDone(kDeleteDirectoriesLine);
}

void RemoveRemainingDirectories() {
  RemoveRemainingDirectoriesOf(Config(), Launch().LaunchDirectory);
}

}  // namespace qel
