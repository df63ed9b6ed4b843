#include "launcher/product_files.h"

#include <vector>

#include "fileutil/file_util.h"
#include "launcher/directory_walk.h"
#include "launcher/runner.h"
#include "platform/paths.h"

namespace qel {
namespace {

// Upper case, "\" only, no empty, "." or ".." parts: "c:/Prod/./X/../A.ZIP"
// gives "C:\PROD\A.ZIP".
std::string ResolvedForm(std::string_view path) {
  std::string upper = dos::DosUpper(path);
  std::string prefix;
  if (upper.size() >= 2 && upper[1] == ':') {
    prefix = upper.substr(0, 2);
    upper.erase(0, 2);
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= upper.size()) {
    std::size_t end = upper.find_first_of("\\/", start);
    if (end == std::string::npos) end = upper.size();
    std::string part = upper.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result = prefix;
  for (const std::string& part : parts) result += "\\" + part;
  return result;
}

std::string FullName(std::string_view directory, std::string_view name) {
  std::string full(directory);
  if (full.empty() || full.back() != '\\') full += '\\';
  return full + std::string(name);
}

}  // namespace

bool MakeProductDirectoryCurrent(const ProductConfig& config) {
  return dos::SetCurrentDirectoryAndDrive(TrimTrailingBackslash(config.ProductDirectory));
}

void ForEachRemovableFile(const ProductConfig& config, const RemovableFileAction& action) {
  const std::string top = dos::CurrentDirectoryText();
  const std::string archive = ResolvedForm(ArchivePath(config));
  const std::string swapFiles[] = {
      ResolvedForm(std::string(config.SwapDirectory.view()) + kArchiverSwapFile),
      ResolvedForm(std::string(config.SwapDirectory.view()) + kMainSwapFile)};
  WalkEntryAction visit = [&](std::string_view directory, const dos::FoundFile& entry) {
    std::string full = FullName(directory, entry.name);
    std::string resolved = ResolvedForm(full);
    if (resolved == archive) return;
    bool swapFile = resolved == swapFiles[0] || resolved == swapFiles[1];
    std::string relative = full.substr(FullName(top, "").size());
    // A name too long for a DOS path would be cut to name another file; the
    // entry's own name, in its current directory, always fits.
    dos::PathText eraseName;
    if (!dos::ToDosPath(full, eraseName)) eraseName = entry.name;
    action(RemovableFile{directory, entry, relative, eraseName, swapFile});
  };
  if (config.UseSubdirectories) {
    WalkDirectoryTree({kEveryEntry, visit, {}});
  } else {
    VisitCurrentDirectory(kEveryEntry, visit);
  }
}

}  // namespace qel
