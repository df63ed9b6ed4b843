#include "archivers/whole_members.h"

#include <algorithm>

#include "archivers/file_io.h"
#include "archivers/work_queue.h"

namespace qel::archivers {

namespace {
constexpr uint64_t kInFlightBytes = 256u << 20;
constexpr std::size_t kBatchItems = 32;
constexpr uint64_t kBatchBytes = 1u << 20;
}  // namespace

bool WholeMembers::Run(PackProgress& progress, const std::function<bool(WholeMember)>& put) const {
  OrderedWork<std::vector<WholeMember>> work(settings_.threads);
  uint64_t inFlight = 0;
  auto next = [&] {
    for (WholeMember& member : work.Next()) {
      inFlight -= std::min<uint64_t>(inFlight, Weight(member.item));
      if (member.kind == WholeMember::kUnreadable) {
        progress.Unreadable(member.item, member.error);
      } else if (!put(std::move(member))) {
        return false;
      }
    }
    return true;
  };
  std::vector<WholeMember> batch;
  uint64_t batchWeight = 0;
  auto submit = [&] {
    // Read on a worker: small files cost their host calls.
    work.Submit([this, batch = std::move(batch)]() mutable {
      for (WholeMember& member : batch)
        if (member.kind == WholeMember::kFile)
          member = ReadWhole(std::move(member), items_[member.item].source);
      return std::move(batch);
    });
    batch = {};
    batchWeight = 0;
  };
  for (std::size_t i = 0; i < items_.size(); ++i) {
    batch.push_back(Classify(i));
    inFlight += Weight(i);
    batchWeight += Weight(i);
    // Small files go to the workers a batch at a time, so that handing
    // them over costs less than reading them.
    if (batch.size() >= kBatchItems || batchWeight >= kBatchBytes) submit();
    while (work.pending() > 0 &&
           (inFlight > kInFlightBytes ||
            work.pending() > 4 * static_cast<std::size_t>(settings_.threads) + 1)) {
      if (!next()) return false;
    }
  }
  if (!batch.empty()) submit();
  while (work.pending() > 0)
    if (!next()) return false;
  return true;
}

// On the calling thread: what the item is, and the size a file was found with.
WholeMember WholeMembers::Classify(std::size_t index) const {
  const PackItem& item = items_[index];
  WholeMember member;
  member.item = index;
  if (item.kept)
    member.kind = WholeMember::kKept;
  else if (item.member.directory)
    member.kind = WholeMember::kDirectory;
  else if (item.member.link)
    member.kind = WholeMember::kLink;
  else if (item.member.size > wholeLimit_)
    member.kind = WholeMember::kLarge;
  else
    member.size = item.member.size;
  return member;
}

// On a worker: read, the CRC, and compressed unless the data would not
// shrink; a file that grew too large since it was found is left to the
// writer's block-by-block path.
WholeMember WholeMembers::ReadWhole(WholeMember member, const std::string& source) const {
  dos::ErrorCode error = dos::kNoError;
  if (!ReadWholeFile(dos::DosPath(source), member.size, wholeLimit_ + 1, member.data, error)) {
    member.kind = WholeMember::kUnreadable;
    member.error = error;
    return member;
  }
  if (member.data.size() > wholeLimit_) {
    member.kind = WholeMember::kLarge;
    member.data = {};
    return member;
  }
  member.size = static_cast<uint32_t>(member.data.size());
  member.crc = codec_.crc(member.data);
  std::vector<uint8_t> packed;
  if (settings_.level > kStoreOnly && codec_.compress(member.data, settings_.level, packed)) {
    member.data = std::move(packed);
    member.compressed = true;
  }
  return member;
}

// The bytes an item holds in memory between its reading and its writing.
uint64_t WholeMembers::Weight(std::size_t index) const {
  const PackItem& item = items_[index];
  bool held =
      !item.kept && !item.member.directory && !item.member.link && item.member.size <= wholeLimit_;
  return held ? item.member.size : 0;
}

}  // namespace qel::archivers
