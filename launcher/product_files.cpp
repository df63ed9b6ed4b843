#include "launcher/product_files.h"

#include "launcher/directory_walk.h"
#include "launcher/runner.h"
#include "platform/paths.h"

namespace qel {
namespace {

// Whether an entry found in the walk is the file at `path`: only an entry of
// its name can be, and then the platform says, which sees through another
// drive letter on the same folder, links and letter case.
bool IsTheFile(const std::string& full, const dos::FoundFile& entry, std::string_view path) {
  return dos::DosUpper(entry.name) == dos::DosUpper(dos::BaseName(path)) &&
         dos::SameFile(full, path);
}

}  // namespace

bool MakeProductDirectoryCurrent(const ProductConfig& config) {
  return dos::SetCurrentDirectoryAndDrive(dos::TrimTrailingBackslash(config.ProductDirectory));
}

void ForEachRemovableFile(const ProductConfig& config, const RemovableFileAction& action) {
  const std::string top = dos::AddTrailingBackslash(dos::CurrentDirectoryText());
  const dos::PathText archive = ArchivePath(config);
  const std::string swapFiles[] = {dos::JoinPath(config.SwapDirectory, kArchiverSwapFile),
                                   dos::JoinPath(config.SwapDirectory, kMainSwapFile)};
  WalkEntryAction visit = [&](std::string_view directory, const dos::FoundFile& entry) {
    std::string full = dos::JoinPath(directory, entry.name);
    if (IsTheFile(full, entry, archive)) return;
    bool swapFile = IsTheFile(full, entry, swapFiles[0]) || IsTheFile(full, entry, swapFiles[1]);
    std::string relative = full.substr(top.size());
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
