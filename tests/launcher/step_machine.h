// A machine for the tests of one run step: the product EDITOR of kind ZIP,
// product directory C:\PROD, archives in C:\ARC, backups in C:\BAK, started
// from C:\WORK; its status words read straight off the screen.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "launcher/launch_state.h"
#include "launcher/product_config.h"
#include "launcher/steps.h"
#include "tests/testkit/forwarding_files.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_machine.h"

namespace qeltest {

inline constexpr const char* kLaunchDirectory = "C:\\WORK";

MachineOptions StepMachineOptions(std::vector<std::string> environment = {});
qel::ProductConfig EditorConfig();

// The run a step's test hands the step: the EDITOR configuration, a launch
// state started from C:\WORK, a record not taken (its entries go nowhere).
struct StepRun {
  StepRun() { launch.LaunchDirectory = kLaunchDirectory; }
  StepRun(const StepRun&) = delete;
  StepRun& operator=(const StepRun&) = delete;
  qel::ProductConfig config = EditorConfig();
  qel::LaunchState launch;
  qel::RunRecord record;  // not taken: the steps' entries go nowhere
  qel::ProductRun run{config, launch, record};
};

// The status field of a step line (1-10), `length` characters of it.
std::string StatusText(int line, int length);
uint8_t StatusAttr(int line);

// Sets a host file's modification time (seconds since 1970).
void SetHostTime(const std::string& host, int64_t seconds);
int64_t HostTime(const std::string& host);

// Passes every call on, but refuses to enter or delete what it is told to and
// writes down the directories removed.
class StepFiles final : public ForwardingFiles {
 public:
  StepFiles();
  ~StepFiles() override;
  StepFiles(const StepFiles&) = delete;
  StepFiles& operator=(const StepFiles&) = delete;

  std::set<std::string> refuseEntering;  // last components, as the walk names them
  std::set<std::string> refuseDeleting;  // last components
  // Directories removed as asked, in order: a path, or a sub-folder's name.
  std::vector<std::string> removedDirectories;

  dos::DosResult<dos::FolderHandle> OpenSubFolder(dos::FolderHandle folder,
                                                  std::string_view name) override;
  void DeleteEntries(dos::FolderHandle folder, std::span<const dos::FolderEntry> entries,
                     std::span<dos::DosStatus> outcomes) override;
  dos::DosStatus RemoveSubFolder(dos::FolderHandle folder, std::string_view name) override;
  dos::DosStatus Delete(const dos::DosPath& path) override;
  dos::DosStatus ForceDelete(const dos::DosPath& path) override;
  dos::DosStatus RemoveDirectory(const dos::DosPath& path) override;

 private:
  std::mutex lock_;  // the walk calls from several threads
};

// A file the host can start as a program (a script), below the root.
void WriteProgram(const TempMachine& machine, const std::string& relative);

}  // namespace qeltest
