#include "tests/launcher/step_machine.h"

#include <sys/stat.h>
#include <utime.h>

#include "platform/screen.h"

namespace qeltest {
namespace {

std::string LastComponent(std::string_view path) {
  std::size_t cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

int StatusRow(int line) {
  static const int kRows[] = {6, 8, 9, 10, 11, 12, 13, 15, 16, 17};
  return kRows[line - 1];
}

}  // namespace

MachineOptions StepMachineOptions(std::vector<std::string> environment) {
  MachineOptions options = WithEnvironment(std::move(environment));
  options.folders = {"PROD", "ARC", "BAK", "WORK"};
  options.currentFolder = "WORK";
  return options;
}

qel::ProductConfig EditorConfig() {
  qel::ProductConfig config;
  config.ProductName = "EDITOR";
  config.UseArchiver = "ZIP";
  config.ProductDirectory = "C:\\PROD\\";
  config.ProductArchiveDirectory = "C:\\ARC\\";
  config.ProductMainProgram = "C:\\PROD\\EDITOR.EXE";
  config.TemporaryArchiveDir = "C:\\WORK\\";
  config.SwapDirectory = "C:\\WORK\\";
  return config;
}

std::string StatusText(int line, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(dos::TheScreen().At(StatusRow(line), 42 + i).ch);
  return text;
}

uint8_t StatusAttr(int line) { return dos::TheScreen().At(StatusRow(line), 42).attr; }

void SetHostTime(const std::string& host, int64_t seconds) {
  struct utimbuf times {};
  times.actime = times.modtime = static_cast<time_t>(seconds);
  utime(host.c_str(), &times);
}

void WriteProgram(const TempMachine& machine, const std::string& relative) {
  machine.WriteFile(relative, "#!/bin/sh\n");
  chmod(machine.Host(relative).c_str(), 0755);
}

int64_t HostTime(const std::string& host) {
  struct stat info {};
  stat(host.c_str(), &info);
  return info.st_mtime;
}

StepFiles::StepFiles() : ForwardingFiles(dos::Files()) { dos::SetFiles(this); }
StepFiles::~StepFiles() { dos::SetFiles(&inner_); }

dos::DosResult<dos::FolderHandle> StepFiles::OpenSubFolder(dos::FolderHandle folder,
                                                           std::string_view name) {
  if (refuseEntering.count(std::string(name)))
    return dos::DosResult<dos::FolderHandle>::Failure(dos::kAccessDenied);
  return inner_.OpenSubFolder(folder, name);
}

void StepFiles::DeleteEntries(dos::FolderHandle folder, std::span<const dos::FolderEntry> entries,
                              std::span<dos::DosStatus> outcomes) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (refuseDeleting.count(entries[i].found.name))
      outcomes[i] = dos::Failed(dos::kAccessDenied);
    else
      inner_.DeleteEntries(folder, entries.subspan(i, 1), outcomes.subspan(i, 1));
  }
}

dos::DosStatus StepFiles::RemoveSubFolder(dos::FolderHandle folder, std::string_view name) {
  {
    std::lock_guard lock(lock_);
    removedDirectories.emplace_back(name);
  }
  return inner_.RemoveSubFolder(folder, name);
}

dos::DosStatus StepFiles::Delete(const dos::DosPath& path) {
  if (refuseDeleting.count(LastComponent(path))) return dos::Failed(dos::kAccessDenied);
  return inner_.Delete(path);
}

dos::DosStatus StepFiles::ForceDelete(const dos::DosPath& path) {
  if (refuseDeleting.count(LastComponent(path))) return dos::Failed(dos::kAccessDenied);
  return inner_.ForceDelete(path);
}

dos::DosStatus StepFiles::RemoveDirectory(const dos::DosPath& path) {
  std::lock_guard lock(lock_);
  removedDirectories.push_back(path.str());
  return inner_.RemoveDirectory(path);
}

}  // namespace qeltest
