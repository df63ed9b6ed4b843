#include "tests/testkit/temp_machine.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/dos_files.h"
#include "platform/environment.h"

namespace qeltest {

namespace fs = std::filesystem;

namespace {

bool HoldsUserAttributes(const fs::path& folder) {
  std::string probe = (folder / "qeltest-probe-XXXXXX").string();
  int fd = mkstemp(probe.data());
  if (fd < 0) return false;
  close(fd);
  bool holds = setxattr(probe.c_str(), "user.DOSATTRIB", "0x20", 4, 0) == 0;
  unlink(probe.c_str());
  return holds;
}

// DOS attributes live in user extended attributes: the machine goes where
// the file system keeps them (/tmp on tmpfs may not).
fs::path MachinesFolder() {
  static const fs::path folder = [] {
    fs::path temp = fs::temp_directory_path();
    for (const fs::path& candidate : {temp, fs::path("/var/tmp")})
      if (HoldsUserAttributes(candidate)) return candidate;
    return temp;
  }();
  return folder;
}

}  // namespace

TempMachine::TempMachine(const MachineOptions& options) {
  std::string pattern = (MachinesFolder() / "qeltest-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  for (const std::string& folder : options.folders) MakeFolder(folder);
  MakeFolder(options.programFolder);
  if (!options.currentFolder.empty()) MakeFolder(options.currentFolder);

  dos::SetFiles(nullptr);
  dos::SetCurrentEnvironment(nullptr);
  dos::HostSettings settings;
  settings.environment.push_back("QELDRIVES=" + Expand(options.drives));
  for (const std::string& entry : options.environment)
    settings.environment.push_back(Expand(entry));
  settings.currentDirectory = Host(options.currentFolder);
  settings.programDirectory = Host(options.programFolder);
  startError_ = dos::ConfigurePlatform(settings);
}

TempMachine::~TempMachine() {
  dos::SetFiles(nullptr);
  dos::SetCurrentEnvironment(nullptr);
  std::error_code ignored;
  // Read-only files and folders must not keep the folder from going.
  for (auto it = fs::recursive_directory_iterator(root_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

std::string TempMachine::Host(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

void TempMachine::WriteFile(const std::string& relative, const std::string& content) const {
  fs::path path = Host(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string TempMachine::ReadFile(const std::string& relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool TempMachine::Exists(const std::string& relative) const { return fs::exists(Host(relative)); }

void TempMachine::MakeFolder(const std::string& relative) const {
  fs::create_directories(Host(relative));
}

std::string TempMachine::Expand(std::string text) const {
  for (std::size_t at = text.find("%ROOT%"); at != std::string::npos; at = text.find("%ROOT%"))
    text.replace(at, 6, root_);
  return text;
}

}  // namespace qeltest
