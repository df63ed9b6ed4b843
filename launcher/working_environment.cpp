#include "launcher/working_environment.h"

#include "launcher/fatal_error.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/environment.h"
#include "platform/paths.h"

namespace qel {
namespace {

constexpr uint32_t kPathRoom = 156;

}  // namespace

dos::Text255 ExtendedPath(const ProductConfig& config, std::string_view path) {
  dos::Text255 extended(path);
  dos::PathText directory(dos::DirectoryOf(config.ProductMainProgram));
  extended += ";";
  extended += directory;
  if (dos::AddTrailingBackslash(directory) != config.ProductDirectory.view()) {
    extended += ";";
    extended += dos::TrimTrailingBackslash(config.ProductDirectory);
  }
  return extended;
}

std::string PrepareWorkingEnvironmentOf(const ProductConfig& config, LaunchState& launch) {
  ShowBusy(kWorkingEnvironmentLine);
  if (!config.StartingDirectory.empty() &&
      !dos::SetCurrentDirectoryAndDrive(dos::TrimTrailingBackslash(config.StartingDirectory)))
    return "Unable to ChDir to starting directory";
  const dos::EnvBlock* start = launch.StartEnvironment.block();
  if (config.AddToPath && start) {
    dos::EnvBlock copy = start->CopyInto(start->Size() + kPathRoom);
    // No memory for the copy: the main program gets the PATH as it is.
    if (!copy.empty()) {
      launch.ProductEnvironment.Own(std::move(copy));
      dos::Text255 path = ExtendedPath(config, start->Get("PATH").value_or(""));
      if (!launch.ProductEnvironment.OwnedCopy()->Set("PATH", path))
        return "Unable to set PATH env.var.";
      dos::SetCurrentEnvironment(launch.ProductEnvironment.block());
    }
  }
  ShowDone(kWorkingEnvironmentLine);
  return {};
}

void PrepareWorkingEnvironment() {
  std::string message = PrepareWorkingEnvironmentOf(Config(), Launch());
  if (!message.empty()) FatalError(message);
}

}  // namespace qel
