#include "launcher/packing_trouble.h"

#include <map>

#include "fileutil/member_names.h"
#include "fileutil/own_names.h"
#include "launcher/archive_check.h"
#include "launcher/kept_archive.h"
#include "launcher/product_files.h"
#include "platform/paths.h"

namespace qel {
namespace {

// Lines enough to fill the rows under the message; the plain output has all.
constexpr std::size_t kNamedAtMost = 4;

void Name(std::vector<std::string>& lines, std::string_view path, std::string_view what) {
  lines.push_back("  " + std::string(path) + ": " + std::string(what));
}

// The first few, and how many more.
std::vector<std::string> AtMost(std::vector<std::string> lines) {
  if (lines.size() <= kNamedAtMost + 1) return lines;
  std::size_t more = lines.size() - kNamedAtMost;
  lines.resize(kNamedAtMost);
  lines.push_back("  and " + std::to_string(more) + " more");
  return lines;
}

// The outcome when files are gone: named, with where the product as it
// was is.
StepOutcome Gone(ProductRun& run, std::string_view what, const std::vector<std::string>& gone,
                 bool archiverFailed) {
  std::vector<std::string> lines;
  for (const std::string& path : gone) Name(lines, path, "neither here nor in the archive");
  lines = AtMost(lines);
  if (run.launch.ArchiveKeptAside)
    lines.push_back("  The product as it was: " + std::string(KeptArchivePath(run.config).view()));
  return {std::string(what) + ", some product files gone", archiverFailed, lines};
}

}  // namespace

std::vector<std::string> UnpackableFiles(const ProductConfig& config) {
  std::vector<std::string> lines;
  std::map<std::string, std::pair<std::string, bool>> byDosName;  // the first, and if named
  const std::size_t longest = dos::DosPath::kMax;
  TreeListing listing = ReadProductFiles(config, false);
  ForEachRemovableFile(config, listing, [&](const RemovableFile& file) {
    if (IsOwnFileName(file.entry.found.name)) return;
    const std::string& path = file.relativePath;
    std::string unsafe = UnsafeNameReason(path);
    if (!unsafe.empty()) {
      Name(lines, path, "a name with " + unsafe + "; rename or move it");
    } else if (path.size() > longest) {
      Name(lines, path, "a path too long for DOS; rename or move it");
    } else if (auto [first, fresh] = byDosName.emplace(dos::DosUpper(path), std::pair(path, false));
               !fresh) {
      auto& [other, named] = first->second;
      if (!named) Name(lines, other, "one name to DOS with " + path + "; rename or move it");
      named = true;
      Name(lines, path, "one name to DOS with " + other + "; rename or move it");
    }
  });
  ForEachProductFolder(config, listing, [&](const WalkedFolder& folder) {
    // Its files are searched for as "folder\*.*".
    if (folder.relative.size() + 3 > longest)
      Name(lines, folder.relative, "a folder too deep for DOS; move it up");
  });
  return AtMost(lines);
}

StepOutcome PackingFailed(ProductRun& run, StepOutcome failed) {
  if (!MakeProductDirectoryCurrent(run.config)) return failed;
  std::vector<std::string> gone = FilesGone(run.config);
  for (std::string& line : UnpackableFiles(run.config))
    failed.explanation.push_back(std::move(line));
  dos::SetCurrentDirectoryAndDrive(run.launch.LaunchDirectory);
  if (gone.empty()) return failed;
  // What the packer said stays under the message.
  StepOutcome stop = Gone(run, "Archiver failed", gone, true);
  stop.archiver = std::move(failed.archiver);
  return stop;
}

StepOutcome ArchiveIncomplete(ProductRun& run) {
  std::vector<std::string> gone = FilesGone(run.config);
  if (!gone.empty()) return Gone(run, "Archive incomplete", gone, true);
  return {"Archive incomplete, product files kept", true, UnpackableFiles(run.config)};
}

}  // namespace qel
