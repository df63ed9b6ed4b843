#include "fileutil/file_util.h"
#include "launcher/archive_check.h"
#include "launcher/clean_up.h"
#include "launcher/fatal_error.h"
#include "launcher/launch_state.h"
#include "launcher/product_files.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/paths.h"

namespace qel {

std::string DeleteRemainingFilesOf(const ProductConfig& config, std::string_view launchDirectory) {
  ShowBusy(kDeleteFilesLine);
  if (!MakeProductDirectoryCurrent(config)) return kNoProductDirectory;
  // An archiver that ended well may still have left a file out: nothing
  // goes that the archive does not hold.
  if (!ArchiveHoldsProduct(config)) return "Archive incomplete, product files kept";
  ForEachRemovableFile(config, [](const RemovableFile& file) { EraseFile(file.eraseName); });
  dos::SetCurrentDirectoryAndDrive(launchDirectory);
  ShowDone(kDeleteFilesLine);
  return {};
}

void DeleteRemainingFiles() {
  std::string message = DeleteRemainingFilesOf(Config(), Launch().LaunchDirectory);
  if (!message.empty()) FatalError(message);
}

}  // namespace qel
