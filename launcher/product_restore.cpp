#include "launcher/product_restore.h"

#include <string>
#include <vector>

#include "fileutil/file_util.h"
#include "launcher/archiver_commands.h"
#include "launcher/archiver_steps.h"
#include "launcher/directory_walk.h"
#include "launcher/product_files.h"
#include "platform/dos_files.h"
#include "platform/paths.h"

namespace qel {
namespace {

constexpr std::size_t kCompareBlock = 1 << 16;

// The same bytes in both files, which have the same size.
bool SameContents(const dos::DosPath& a, const dos::DosPath& b) {
  dos::FileSystem& files = dos::Files();
  auto first = files.Open(a, dos::kOpenRead | dos::kDenyWrite);
  if (!first.ok()) return false;
  auto second = files.Open(b, dos::kOpenRead | dos::kDenyWrite);
  if (!second.ok()) {
    files.Close(first.value);
    return false;
  }
  std::vector<uint8_t> one(kCompareBlock), other(kCompareBlock);
  bool same = true;
  for (;;) {
    auto got = files.Read(first.value, one);
    auto gotOther = files.Read(second.value, other);
    if (!got.ok() || !gotOther.ok() || got.value != gotOther.value ||
        !std::equal(one.begin(), one.begin() + got.value, other.begin())) {
      same = false;
      break;
    }
    if (got.value < one.size()) break;
  }
  files.Close(first.value);
  files.Close(second.value);
  return same;
}

// The unpacker gave the file the member's time, to the host's nanosecond:
// a file that the main program wrote within the same two seconds has
// another.
bool SameTime(const dos::FoundFile& there, const dos::FoundFile& unpacked) {
  if (there.stamp.modified == 0 || unpacked.stamp.modified == 0) return there.time == unpacked.time;
  return there.stamp.modified == unpacked.stamp.modified;
}

// What the product has at a path: the entry, if any.
bool Find(const dos::DosPath& path, dos::FoundFile& found) {
  dos::FindState state;
  const dos::DosAttr all{dos::DosAttr::kHidden | dos::DosAttr::kSystem | dos::DosAttr::kDirectory};
  if (!dos::Files().FindFirst(path, all, state).ok()) return false;
  found = state.found;
  return true;
}

// Moves each unpacked file of the folder's tree into the product where it
// belongs there; what cannot be put in place is named.
class Restorer {
 public:
  Restorer(std::string folder, std::string product, bool latest)
      : folder_(dos::AddTrailingBackslash(folder)), product_(std::move(product)), latest_(latest) {}

  void Run() {
    TreeListing listing = ReadTree(dos::TrimTrailingBackslash(folder_), WalkOptions{});
    for (const WalkedFolder& walked : listing.folders) {
      std::string directory = folder_ + walked.relative;
      MakeDirectory(directory);
      for (const dos::FolderEntry& entry : walked.entries)
        if (entry.kind == dos::EntryKind::kFile || entry.kind == dos::EntryKind::kLinkToFile)
          Place(dos::WithoutTrailingBackslash(directory), entry.found);
    }
  }
  const std::vector<std::string>& failed() const { return failed_; }

 private:
  // The product's path of what lies at `unpacked` in the folder.
  bool Target(std::string_view unpacked, dos::DosPath& target) {
    std::string relative(unpacked.substr(std::min(folder_.size(), unpacked.size())));
    return dos::ToDosPath(product_ + relative, target);
  }

  // A folder too deep to name by its path holds files too deep to restore,
  // which are named.
  void MakeDirectory(std::string_view directory) {
    std::string unpacked = dos::AddTrailingBackslash(directory);
    dos::DosPath target;
    if (unpacked.size() <= folder_.size() || !Target(unpacked, target)) return;
    std::string folder(dos::WithoutTrailingBackslash(target.view()));
    if (!dos::DirectoryExists(folder)) dos::Files().MakeDirectory(dos::DosPath(folder));
  }

  void Place(std::string_view directory, const dos::FoundFile& entry) {
    dos::DosPath source, target;
    std::string unpacked = dos::JoinPath(directory, entry.name);
    if (!dos::ToDosPath(unpacked, source) || !Target(unpacked, target)) {
      failed_.push_back("  " + unpacked.substr(std::min(folder_.size(), unpacked.size())) +
                        ": path too long");
      return;
    }
    dos::FoundFile there;
    if (Find(target, there)) {
      if (there.attr.Directory()) return;
      // Another time: the main program's. The same time and contents: whole.
      if (!latest_ && !SameTime(there, entry)) return;
      if (there.size == entry.size && SameContents(target, source)) return;
    }
    dos::DosStatus moved = dos::Files().RenameOver(source, target);
    if (!moved.ok())
      failed_.push_back("  " + std::string(target.view()) + " (DOS error " +
                        std::to_string(moved.error) + ")");
  }

  std::string folder_;
  std::string product_;
  bool latest_;
  std::vector<std::string> failed_;
};

}  // namespace

void RemoveOwnFolder(std::string_view folder, std::string_view launchDirectory) {
  dos::PathText path = dos::TrimTrailingBackslash(folder);
  // Every file and link of it, each folder's in one call, then the folders
  // bottom up; a file another program holds stays, and so does its folder.
  ReadTree(
      path, WalkOptions{.attributes = false},
      [](dos::FolderHandle handle, WalkedFolder& walked) {
        std::vector<dos::FolderEntry> doomed;
        for (const dos::FolderEntry& entry : walked.entries)
          if (entry.kind != dos::EntryKind::kDirectory) doomed.push_back(entry);
        std::vector<dos::DosStatus> outcomes(doomed.size());
        if (!doomed.empty()) dos::Files().DeleteEntries(handle, doomed, outcomes);
      },
      [](dos::FolderHandle parent, const WalkedFolder& walked) {
        dos::Files().RemoveSubFolder(parent, walked.name);
      });
  // Its own folder may be current.
  dos::SetCurrentDirectoryAndDrive(launchDirectory);
  dos::Files().RemoveDirectory(path);
}

StepOutcome RestoreProductFiles(ProductRun& run, const dos::PathText& archive, int line,
                                bool latest) {
  const ProductConfig& config = run.config;
  const std::string launch(run.launch.LaunchDirectory.view());
  std::string folder = FreeTemporaryPath(config.ProductDirectory);
  if (folder.empty()) return StopWith("Unable to create a folder in product-directory");
  if (!run.record.Made(folder)) return RecordNotWritten(run.record);
  if (!dos::Files().MakeDirectory(dos::DosPath(folder)).ok() ||
      !dos::SetCurrentDirectoryAndDrive(folder))
    return StopWith("Unable to create a folder in product-directory", {"  " + folder});
  StepOutcome unpacked = RunArchiver(run, line, UnpackingCommand(config, archive),
                                     "Archiver failed, product-archive kept");
  Restorer restorer(folder, std::string(config.ProductDirectory.view()), latest);
  if (!unpacked.Stops() && dos::SetCurrentDirectoryAndDrive(folder)) restorer.Run();
  RemoveOwnFolder(folder, launch);
  dos::SetCurrentDirectoryAndDrive(launch);
  if (unpacked.Stops()) return unpacked;
  if (!restorer.failed().empty())
    return StopWith("Unable to restore product files, product-archive kept", restorer.failed());
  return GoOn();
}

}  // namespace qel
