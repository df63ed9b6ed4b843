// The host side of folders read whole (FileSystem::OpenFolder and the rest):
// an open folder is a host descriptor, and its entries are reached through
// it (openat, fstatat, unlinkat), never through a link, with no path to
// look up for each.
#pragma once

#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dos_error.h"
#include "platform/dos_files.h"

namespace dos {

class HostFolders {
 public:
  // The folder at a host path, links followed.
  DosResult<FolderHandle> Open(const std::string& host);
  DosResult<FolderHandle> OpenSub(FolderHandle folder, std::string_view name);
  DosStatus Close(FolderHandle folder);
  DosResult<std::vector<FolderEntry>> Read(FolderHandle folder, bool attributes);
  void Delete(FolderHandle folder, std::span<const FolderEntry> entries,
              std::span<DosStatus> outcomes);
  DosStatus RemoveSub(FolderHandle folder, std::string_view name);
  DosStatus SetAttributes(FolderHandle folder, FolderEntry& entry, DosAttr attr);

 private:
  // The host path of an open folder, for what the host reaches by path
  // only (its attributes); false when the handle is none of ours.
  bool HostPathOf(FolderHandle folder, std::string& host);
  DosResult<FolderHandle> Adopt(int fd, std::string host);

  std::mutex lock_;
  std::unordered_map<int, std::string> paths_;  // by descriptor
};

}  // namespace dos
