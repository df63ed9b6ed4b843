#include "launcher/product_snapshot.h"

#include <chrono>
#include <thread>

#include "fileutil/own_names.h"
#include "launcher/product_files.h"
#include "platform/startup.h"

namespace qel {
namespace {

// More than a tick of the clocks file systems stamp with (10 ms at the
// coarsest), and the 10 ms some keep their times in.
constexpr std::chrono::milliseconds kStampTick{20};
constexpr int64_t kNanosecondsPerSecond = 1000000000;

}  // namespace

ProductSnapshot SnapshotOf(const ProductConfig& config, const TreeListing& listing) {
  ProductSnapshot snapshot;
  snapshot.taken = true;
  ForEachRemovableFile(config, listing, [&snapshot](const RemovableFile& file) {
    // Never packed: whatever becomes of one changes nothing packed.
    if (IsOwnFileName(file.entry.found.name)) return;
    const dos::FoundFile& found = file.entry.found;
    snapshot.files[file.relativePath] = {found.size, found.stamp};
    snapshot.fine = snapshot.fine || found.stamp.changed % kNanosecondsPerSecond != 0;
    snapshot.latestChange = std::max(snapshot.latestChange, found.stamp.changed);
  });
  ForEachProductFolder(config, listing, [&snapshot](const WalkedFolder& folder) {
    snapshot.directories.emplace(folder.relative);
  });
  // No file: nothing to change unseen.
  if (snapshot.files.empty()) snapshot.fine = true;
  return snapshot;
}

void WaitPastSnapshot(const ProductSnapshot& snapshot) {
  using Clock = std::chrono::system_clock;
  Clock::time_point past{std::chrono::duration_cast<Clock::duration>(
      std::chrono::nanoseconds(snapshot.latestChange) + kStampTick)};
  if (Clock::now() >= past) return;
  dos::Waiting waiting;
  std::this_thread::sleep_until(past);
}

bool SameProduct(const ProductSnapshot& before, const ProductSnapshot& after) {
  return before.taken && after.taken && before.fine && after.fine && before.files == after.files &&
         before.directories == after.directories;
}

}  // namespace qel
