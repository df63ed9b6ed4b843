// "Delete of remaining files": every file left in the product directory but
// the archive, once the archive is known to hold them and to be on the
// disk, and every link the archive holds. One walk tells what is there; the
// archive is checked against it, and only what it listed goes, each
// folder's files in one platform call, the folders side by side on the
// cores; and each folder so emptied, which the removal of sub-directories
// would take next.
#include <algorithm>
#include <set>

#include "fileutil/own_names.h"
#include "launcher/archive_check.h"
#include "launcher/kept_archive.h"
#include "launcher/packing_trouble.h"
#include "launcher/product_files.h"
#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/paths.h"

namespace qel {
namespace {

constexpr std::size_t kNamedAtMost = 4;

// Files named like ours that this run did not make: leftovers of another
// run, or files of the product's, which no packer took. They are not
// deleted, and the run says so.
void NoteKept(LaunchState& launch, const std::vector<std::string>& kept) {
  if (kept.empty()) return;
  launch.Notices.push_back("Kept, not packed: named as QEL names its own files");
  for (std::size_t i = 0; i < kept.size() && i < kNamedAtMost; ++i)
    launch.Notices.push_back("  " + kept[i] + ": rename or move it");
  if (kept.size() > kNamedAtMost)
    launch.Notices.push_back("  and " + std::to_string(kept.size() - kNamedAtMost) + " more");
}

// What goes of each folder of the listing, by folder.
struct Doomed {
  std::vector<std::vector<dos::FolderEntry>> entries;
  std::vector<std::string> kept;  // own-looking names, in walk order
};

Doomed ChooseDoomed(const ProductConfig& config, const TreeListing& listing,
                    const std::set<std::string>& heldLinks) {
  Doomed doomed;
  doomed.entries.resize(listing.folders.size());
  ForEachRemovableFile(config, listing, [&](const RemovableFile& file) {
    if (IsOwnFileName(file.entry.found.name))
      doomed.kept.push_back(file.relativePath);
    else
      doomed.entries[file.folder.index].push_back(file.entry);
  });
  // A link goes as a link when the archive holds it (the unpacker makes
  // it again); one it does not hold (its kind holds none, or it leads
  // outside the product) stays.
  ForEachProductLink(
      config, listing,
      [&](const WalkedFolder& folder, const dos::FolderEntry& link, const std::string& relative) {
        if (heldLinks.count(relative)) doomed.entries[folder.index].push_back(link);
      });
  return doomed;
}

// The folders that go once emptied, as the removal of sub-directories
// would take them: below the top, neither hidden nor system, nor below one
// that is. One whose attributes cannot be told here (its path past the
// DOS length) is left to that step.
std::vector<bool> EmptiedFoldersGo(const ProductConfig& config, const TreeListing& listing) {
  std::vector<bool> goes(listing.folders.size(), false);
  if (!config.UseSubdirectories) return goes;
  const std::string top(ProductTop(config).view());
  for (const WalkedFolder& folder : listing.folders) {
    // Parents come before their children in the listing.
    if (folder.level < 2 || (folder.level > 2 && !goes[folder.parent])) continue;
    dos::DosPath path;
    std::string relative = folder.relative.substr(0, folder.relative.size() - 1);
    if (!dos::ToDosPath(dos::JoinPath(top, relative), path)) continue;
    auto attr = dos::Files().GetAttributes(path);
    goes[folder.index] =
        attr.ok() && attr.value.Directory() && !attr.value.Hidden() && !attr.value.System();
  }
  return goes;
}

}  // namespace

StepOutcome DeleteRemainingFiles(ProductRun& run) {
  const ProductConfig& config = run.config;
  ShowBusy(kDeleteFilesLine);
  if (!MakeProductDirectoryCurrent(config)) return StopWith(kNoProductDirectory);
  dos::SetCurrentDirectoryAndDrive(run.launch.LaunchDirectory);
  // Unchanged, nothing has touched the product since the last walk, and
  // whatever did would be caught by the stamps: that walk serves.
  TreeListing listing = run.launch.LeftUnchanged ? std::move(*run.launch.LeftUnchanged)
                                                 : ReadProductFiles(config, false);
  run.launch.LeftUnchanged.reset();
  // An archiver that ended well may still have left a file out: nothing
  // goes that the archive does not hold, links included.
  std::set<std::string> heldLinks;
  if (!ArchiveHoldsProduct(config, listing, &heldLinks)) return ArchiveIncomplete(run);
  // Nor while the archive is not on the disk yet, and the kept one goes
  // only once it is.
  StepOutcome retired = RetireKeptArchive(run);
  if (retired.Stops()) return retired;
  Doomed doomed = ChooseDoomed(config, listing, heldLinks);
  const std::vector<bool> folderGoes = EmptiedFoldersGo(config, listing);
  // Each only while it is what the walk saw, so what was checked: a file
  // changed since, or a name that became a link, stays. A folder emptied
  // goes as soon as all below it is done, while the other cores delete
  // elsewhere: the host removes one parent's folders one at a time.
  VisitTree(
      ProductTop(config), listing,
      [&doomed](dos::FolderHandle folder, WalkedFolder& walked) {
        std::vector<dos::FolderEntry>& entries = doomed.entries[walked.index];
        std::vector<dos::DosStatus> outcomes(entries.size());
        if (!entries.empty()) dos::Files().DeleteEntries(folder, entries, outcomes);
      },
      [&folderGoes](dos::FolderHandle parent, const WalkedFolder& walked) {
        if (folderGoes[walked.index]) dos::Files().RemoveSubFolder(parent, walked.name);
      });
  NoteKept(run.launch, doomed.kept);
  ShowDone(kDeleteFilesLine);
  return GoOn();
}

}  // namespace qel
