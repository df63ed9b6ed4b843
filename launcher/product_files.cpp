#include "launcher/product_files.h"

#include "fileutil/own_names.h"
#include "launcher/run_record.h"
#include "launcher/runner.h"
#include "platform/paths.h"

namespace qel {
namespace {

// The entries the clean-up never deletes: the archive, the run's record
// beside it, and the record of any other product's run (whose archive
// directory this is), which that product's next run needs. Only an entry
// of the archive's or the record's name can be either, and then the
// platform says, which sees through another drive letter on the same
// folder, links and letter case.
struct KeptFiles {
  explicit KeptFiles(const ProductConfig& config)
      : top(ProductTop(config)),
        archive(ArchivePath(config)),
        record(RunRecordPath(config)),
        archiveName(dos::DosUpper(dos::BaseName(archive.view()))),
        recordName(dos::DosUpper(dos::BaseName(record.view()))) {}
  bool Keeps(const std::string& relative, std::string_view name) const {
    if (IsRunRecordFileName(name)) return true;
    std::string upper = dos::DosUpper(name);
    if (upper != archiveName && upper != recordName) return false;
    std::string full = dos::JoinPath(top.view(), relative);
    return dos::SameFile(full, upper == archiveName ? archive.view() : record.view());
  }
  dos::PathText top, archive, record;
  std::string archiveName, recordName;
};

// Whether a folder of the listing lies where the clean-up looks.
bool Looked(const ProductConfig& config, const WalkedFolder& folder) {
  return folder.read && (config.UseSubdirectories || folder.level == 1);
}

}  // namespace

bool MakeProductDirectoryCurrent(const ProductConfig& config) {
  dos::PathText directory = ProductTop(config);
  // A link that takes it outside every drive leaves the archivers no DOS
  // directory to work in, and them the run no product to work on.
  return dos::ResolvesInsideDrives(directory) && dos::SetCurrentDirectoryAndDrive(directory);
}

dos::PathText ProductTop(const ProductConfig& config) {
  return dos::TrimTrailingBackslash(config.ProductDirectory);
}

TreeListing ReadProductFiles(const ProductConfig& config, bool attributes,
                             const FolderAction& action) {
  WalkOptions options;
  options.levels = config.UseSubdirectories ? kWalkLevels : 1;
  options.attributes = attributes;
  return ReadTree(ProductTop(config), options, action);
}

void ForEachRemovableFile(const ProductConfig& config, const TreeListing& listing,
                          const RemovableFileAction& action) {
  const KeptFiles kept(config);
  for (const WalkedFolder& folder : listing.folders) {
    if (!Looked(config, folder)) continue;
    for (const dos::FolderEntry& entry : folder.entries) {
      if (entry.kind != dos::EntryKind::kFile) continue;
      std::string relative = folder.relative + entry.found.name;
      if (kept.Keeps(relative, entry.found.name)) continue;
      action(RemovableFile{folder, entry, std::move(relative)});
    }
  }
}

void ForEachProductFolder(const ProductConfig& config, const TreeListing& listing,
                          const std::function<void(const WalkedFolder&)>& action) {
  for (const WalkedFolder& folder : listing.folders)
    if (folder.level > 1 && Looked(config, folder)) action(folder);
}

void ForEachProductLink(const ProductConfig& config, const TreeListing& listing,
                        const std::function<void(const WalkedFolder&, const dos::FolderEntry&,
                                                 const std::string& relativePath)>& action) {
  const KeptFiles kept(config);
  for (const WalkedFolder& folder : listing.folders) {
    if (!Looked(config, folder)) continue;
    for (const dos::FolderEntry& entry : folder.entries) {
      if (!entry.IsLink()) continue;
      std::string relative = folder.relative + entry.found.name;
      if (!kept.Keeps(relative, entry.found.name)) action(folder, entry, relative);
    }
  }
}

bool HoldsProductFiles(const ProductConfig& config) {
  if (!dos::ResolvesInsideDrives(ProductTop(config))) return false;
  bool any = false;
  ForEachRemovableFile(config, ReadProductFiles(config, false), [&any](const RemovableFile& file) {
    any = any || !IsOwnFileName(file.entry.found.name);
  });
  return any;
}

}  // namespace qel
