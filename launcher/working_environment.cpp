#include "launcher/working_environment.h"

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

StepOutcome PrepareWorkingEnvironment(ProductRun& run) {
  const ProductConfig& config = run.config;
  LaunchState& launch = run.launch;
  ShowBusy(kWorkingEnvironmentLine);
  // Outside every drive (through a link) it is no place to start a program.
  dos::PathText starting = dos::TrimTrailingBackslash(config.StartingDirectory);
  if (!starting.empty() &&
      (!dos::ResolvesInsideDrives(starting) || !dos::SetCurrentDirectoryAndDrive(starting)))
    return StopWith("Unable to ChDir to starting directory");
  const dos::EnvBlock* start = launch.StartEnvironment.block();
  if (config.AddToPath && start) {
    dos::EnvBlock copy = start->CopyInto(start->Size() + kPathRoom);
    // No memory for the copy: the main program gets the PATH as it is.
    if (!copy.empty()) {
      launch.ProductEnvironment.Own(std::move(copy));
      dos::Text255 path = ExtendedPath(config, start->Get("PATH").value_or(""));
      if (!launch.ProductEnvironment.OwnedCopy()->Set("PATH", path))
        return StopWith("Unable to set PATH env.var.");
      dos::SetCurrentEnvironment(launch.ProductEnvironment.block());
    }
  }
  ShowDone(kWorkingEnvironmentLine);
  return GoOn();
}

}  // namespace qel
