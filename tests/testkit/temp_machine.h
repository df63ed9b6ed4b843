// A small machine for one test: a temporary host folder mapped as drives
// through QELDRIVES, its own environment and heap. Nothing outside the
// folder is touched; the folder goes when the machine does.
#pragma once

#include <string>
#include <vector>

#include "platform/startup.h"

namespace qeltest {

struct MachineOptions {
  // QELDRIVES with %ROOT% standing for the temporary folder.
  std::string drives = "C=%ROOT%";
  // Further NAME=value host variables; %ROOT% is replaced here too.
  std::vector<std::string> environment;
  // Host folders below the root to create, and the current one at start.
  std::vector<std::string> folders;
  std::string currentFolder;          // below the root; "" is the root
  std::string programFolder = "bin";  // below the root
};

class TempMachine {
 public:
  explicit TempMachine(const MachineOptions& options = {});
  ~TempMachine();
  TempMachine(const TempMachine&) = delete;
  TempMachine& operator=(const TempMachine&) = delete;

  const std::string& root() const { return root_; }
  // The host path of a path below the root.
  std::string Host(const std::string& relative) const;
  void WriteFile(const std::string& relative, const std::string& content) const;
  std::string ReadFile(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeFolder(const std::string& relative) const;
  // What ConfigurePlatform answered ("" when the machine started).
  const std::string& startError() const { return startError_; }

  // Replaces %ROOT% by the folder.
  std::string Expand(std::string text) const;

 private:
  std::string root_;
  std::string startError_;
};

}  // namespace qeltest
