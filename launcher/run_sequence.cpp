#include "launcher/run_sequence.h"

#include "launcher/command_line.h"
#include "launcher/fatal_error.h"
#include "launcher/product_config.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "launcher/usage.h"

namespace qel {

void TakeCommandLine(const std::vector<std::string>& params) {
  CommandLine line = ParseCommandLine(params);
  ProductConfig& config = Config();
  config.ProductName = line.ProductName;
  config.FirstTime = line.FirstTime;
  config.MainProgramParams = line.MainProgramParams;
  ShowStepStatus(kCallingProductLine, config.ProductName, 0x0F);
  // The name becomes part of file paths and section names: nothing that
  // could lead elsewhere gets that far.
  if (!line.productNameValid) FatalError(settings::kInvalidProductName);
}

void RunSequence(const std::vector<std::string>& params) {
  CheckUsage(params);
  TakeCommandLine(params);
  ReadProductConfiguration();
  CheckFreeSpace();
  UnpackProductArchive();
  ClearArchiveAttributes();
  BackupAndDeleteArchive();
  PrepareWorkingEnvironment();
  RunMainProgram();
  RepackProduct();
  DeleteRemainingFiles();
  RemoveRemainingDirectories();
  FatalError("");
}

}  // namespace qel
