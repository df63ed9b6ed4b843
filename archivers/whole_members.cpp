#include "archivers/whole_members.h"

#include <algorithm>

#include "archivers/file_io.h"
#include "archivers/work_queue.h"

namespace qel::archivers {

namespace {
constexpr uint64_t kInFlightBytes = 256u << 20;
}  // namespace

bool WholeMembers::Run(PackProgress& progress, const std::function<bool(WholeMember)>& put) const {
  OrderedWork<WholeMember> work(settings_.threads);
  uint64_t inFlight = 0;
  auto next = [&] {
    WholeMember member = work.Next();
    inFlight -= std::min<uint64_t>(inFlight, Weight(member.item));
    if (member.kind != WholeMember::kUnreadable) return put(std::move(member));
    progress.Unreadable(member.item, member.error);
    return true;
  };
  for (std::size_t i = 0; i < items_.size(); ++i) {
    WholeMember member = Classify(i);
    inFlight += Weight(i);
    if (member.kind == WholeMember::kFile) {
      // Read on a worker: small files cost their host calls.
      const std::string& source = items_[i].source;
      work.Submit([this, member = std::move(member), &source]() mutable {
        return ReadWhole(std::move(member), source);
      });
    } else {
      work.Submit([member = std::move(member)]() mutable { return std::move(member); });
    }
    while (work.pending() > 0 &&
           (inFlight > kInFlightBytes ||
            work.pending() > 4 * static_cast<std::size_t>(settings_.threads) + 1)) {
      if (!next()) return false;
    }
  }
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
  bool held = !item.kept && !item.member.directory && item.member.size <= wholeLimit_;
  return held ? item.member.size : 0;
}

}  // namespace qel::archivers
