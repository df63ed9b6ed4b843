#include "launcher/product_files.h"

#include <vector>

#include "fileutil/file_util.h"
#include "launcher/directory_walk.h"
#include "launcher/run_record.h"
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

// The name of an entry in the current directory that the deletion hands on:
// its full path, or its own name should that be too long for a DOS path.
dos::PathText EraseName(const std::string& full, const std::string& name) {
  return full.size() <= dos::PathText::kMax ? full : name;
}

// The entries the clean-up never deletes, in the form ResolvedForm gives:
// the archive and the run's record beside it.
struct KeptNames {
  explicit KeptNames(const ProductConfig& config)
      : archive(ResolvedForm(ArchivePath(config))), record(ResolvedForm(RunRecordPath(config))) {}
  bool Keeps(const std::string& full) const {
    std::string resolved = ResolvedForm(full);
    return resolved == archive || resolved == record;
  }
  std::string archive, record;
};

// Runs the walk over the folders the clean-up empties.
void WalkRemovable(const ProductConfig& config, const WalkActions& actions) {
  if (config.UseSubdirectories) {
    WalkDirectoryTree(actions);
    return;
  }
  if (actions.enterAction) actions.enterAction(dos::CurrentDirectoryText());
  if (actions.entryAction) VisitCurrentDirectory(actions.searchAttrs, actions.entryAction);
}

}  // namespace

bool MakeProductDirectoryCurrent(const ProductConfig& config) {
  dos::PathText directory = TrimTrailingBackslash(config.ProductDirectory);
  // A link that takes it outside every drive leaves the archivers no DOS
  // directory to work in, and them the run no product to work on.
  return dos::ResolvesInsideDrives(directory) && dos::SetCurrentDirectoryAndDrive(directory);
}

void ForEachRemovableFile(const ProductConfig& config, const RemovableFileAction& action) {
  const std::string top = dos::CurrentDirectoryText();
  const KeptNames kept(config);
  WalkEntryAction visit = [&](std::string_view directory, const dos::FoundFile& entry) {
    std::string full = FullName(directory, entry.name);
    if (kept.Keeps(full)) return;
    std::string relative = full.substr(FullName(top, "").size());
    action(RemovableFile{directory, entry, relative, EraseName(full, entry.name)});
  };
  WalkRemovable(config, {kEveryEntry, visit, {}});
}

void RemoveLinks(const ProductConfig& config) {
  const KeptNames kept(config);
  dos::FileSystem& files = dos::Files();
  WalkDirectoryAction removeHere = [&](std::string_view directory) {
    auto links = files.FindLinks(dos::DosPath("."));
    if (!links.ok()) return;
    for (const std::string& name : links.value) {
      std::string full = FullName(directory, name);
      if (IsPlainName(name) && !kept.Keeps(full)) files.ForceDelete(EraseName(full, name));
    }
  };
  WalkRemovable(config, {kEveryEntry, {}, {}, removeHere});
}

}  // namespace qel
