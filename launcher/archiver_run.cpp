#include <string>

#include "launcher/archiver_steps.h"
#include "launcher/launch_state.h"
#include "launcher/runner.h"
#include "launcher/status_screen.h"
#include "platform/paths.h"

namespace qel {

std::string RunArchiver(int line, const ArchiverCommand& command, std::string_view failed) {
  const LaunchState& launch = Launch();
  uint16_t result = RunChild(command.program, ParametersText(command.parameters));
  dos::SetCurrentDirectoryAndDrive(launch.LaunchDirectory);
  if (result != 0) return "Error (" + std::to_string(result) + ") while calling archiver";
  ShowArchiverErrorlevel(line, launch.ArchiverExitCode);
  return launch.ArchiverExitCode == 0 ? std::string() : std::string(failed);
}

}  // namespace qel
