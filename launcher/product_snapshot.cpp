#include "launcher/product_snapshot.h"

#include <chrono>
#include <thread>

#include "fileutil/own_names.h"
#include "launcher/product_files.h"
#include "platform/paths.h"
#include "platform/startup.h"

namespace qel {
namespace {

// More than a tick of the clocks file systems stamp with (10 ms at the
// coarsest), and the 10 ms some keep their times in: the wait where the
// host does not say how it stamps.
constexpr std::chrono::milliseconds kStampTick{20};
constexpr int64_t kNanosecondsPerSecond = 1000000000;
constexpr int64_t kTenMilliseconds = 10000000;
// The host's stamp clock may lag: this many ticks more are waited for.
constexpr int kLateTicks = 4;

using Clock = std::chrono::system_clock;

Clock::time_point At(int64_t nanoseconds) {
  return Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(nanoseconds)));
}

// Every change time on a step of 10 ms: a file system that keeps its
// times in such steps, whatever the host's clock does.
bool StepsOfTenMilliseconds(const ProductSnapshot& snapshot) {
  for (const auto& [path, file] : snapshot.files)
    if (file.stamp.changed % kTenMilliseconds != 0) return false;
  return true;
}

}  // namespace

ProductSnapshot SnapshotOf(const ProductConfig& config, const TreeListing& listing) {
  ProductSnapshot snapshot;
  snapshot.taken = true;
  ForEachRemovableFile(config, listing, [&snapshot](const RemovableFile& file) {
    // Never packed: whatever becomes of one changes nothing packed.
    if (IsOwnFileName(file.entry.found.name)) return;
    const dos::FoundFile& found = file.entry.found;
    snapshot.files.emplace_back(file.relativePath, ProductSnapshot::File{found.size, found.stamp});
    snapshot.fine = snapshot.fine || found.stamp.changed % kNanosecondsPerSecond != 0;
    snapshot.latestChange = std::max(snapshot.latestChange, found.stamp.changed);
  });
  ForEachProductFolder(config, listing, [&snapshot](const WalkedFolder& folder) {
    snapshot.directories.emplace(folder.relative);
  });
  // A link the main program adds, removes or turns elsewhere is a change
  // to pack: an archive holding links would make the old ones again.
  const std::string top(ProductTop(config).view());
  ForEachProductLink(
      config, listing,
      [&](const WalkedFolder&, const dos::FolderEntry&, const std::string& relative) {
        dos::DosPath path;
        auto read = dos::ToDosPath(dos::JoinPath(top, relative), path)
                        ? dos::Files().ReadLink(path)
                        : dos::DosResult<dos::FoundLink>::Failure(dos::kPathNotFound);
        snapshot.links[relative] = read.ok() ? read.value.target : "";
      });
  // No file: nothing to change unseen.
  if (snapshot.files.empty()) snapshot.fine = true;
  return snapshot;
}

void WaitPastSnapshot(const ProductSnapshot& snapshot) {
  const int64_t latest = snapshot.latestChange;
  dos::FileSystem& files = dos::Files();
  const int64_t tick = files.StampClockTick();
  const bool known =
      tick > 0 && std::chrono::nanoseconds(tick) < kStampTick && !StepsOfTenMilliseconds(snapshot);
  Clock::time_point past =
      known ? At(latest + tick)
            : At(latest) + std::chrono::duration_cast<Clock::duration>(kStampTick);
  if (Clock::now() >= past && (!known || files.StampClock() > latest)) return;
  dos::Waiting waiting;
  std::this_thread::sleep_until(past);
  if (!known) return;
  // The stamp clock trails the system clock by a tick at most, unless the
  // host let it lag: then a few ticks more, and at worst the wait for a
  // host that does not say.
  for (int late = 0; late < kLateTicks && files.StampClock() <= latest; ++late)
    std::this_thread::sleep_for(std::chrono::nanoseconds(tick));
  if (files.StampClock() <= latest) std::this_thread::sleep_until(At(latest) + kStampTick);
}

bool SameProduct(const ProductSnapshot& before, const ProductSnapshot& after) {
  return before.taken && after.taken && before.fine && after.fine && before.files == after.files &&
         before.directories == after.directories && before.links == after.links;
}

}  // namespace qel
