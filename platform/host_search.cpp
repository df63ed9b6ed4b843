#include "platform/host_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/host_attributes.h"
#include "platform/path_text.h"

namespace dos {
namespace {

// Normal files always match a search; hidden, system and directory entries
// only when their bit is among the search attributes.
bool SearchAdmits(DosAttr searched, DosAttr attr) {
  uint8_t special = attr.bits() & (DosAttr::kHidden | DosAttr::kSystem | DosAttr::kDirectory);
  return (special & ~searched.bits()) == 0;
}

bool IsDots(const std::string& name) { return name == "." || name == ".."; }

bool IsLink(const dirent* entry, const std::string& host) {
  if (entry->d_type != DT_UNKNOWN) return entry->d_type == DT_LNK;
  struct stat info;
  return lstat(host.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool DotsFirst(const FoundFile& a, const FoundFile& b) {
  if (IsDots(a.name) != IsDots(b.name)) return IsDots(a.name);
  return a.name < b.name;
}

}  // namespace

std::vector<FoundFile> ListMatches(const ResolvedPath& folder, const std::string& mask,
                                   DosAttr attrs) {
  std::vector<FoundFile> found;
  if (attrs.bits() == DosAttr::kVolumeLabel) return found;  // no volume labels here
  DIR* dir = opendir(folder.host.c_str());
  if (!dir) return found;
  bool root = folder.parts.empty();
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (root && IsDots(name)) continue;
    // "A\B" is no DOS name: a path built from it would lead to B in A.
    if (!IsDosName(name)) continue;
    if (!MatchesWildcard(mask, name) && !SameIgnoringCase(mask, name)) continue;
    std::string host = folder.host + (folder.host.back() == '/' ? "" : "/") + name;
    struct stat info;
    if (stat(host.c_str(), &info) != 0) continue;
    // Only regular files and directories exist for DOS.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) continue;
    // A link to a folder is left out: whatever walks a tree (clean-up,
    // archivers recursing, moving files into an archive) would otherwise
    // follow it out of the tree and act on what lies beyond. A path that
    // names the link still reaches the folder.
    if (S_ISDIR(info.st_mode) && IsLink(entry, host)) continue;
    FoundFile file{name, HostAttributes(host, info), DosTimeFromHost(info.st_mtime),
                   static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX)),
                   static_cast<uint16_t>(info.st_mode & 0777)};
    if (SearchAdmits(attrs, file.attr)) found.push_back(std::move(file));
  }
  closedir(dir);
  std::sort(found.begin(), found.end(), DotsFirst);
  return found;
}

}  // namespace dos
