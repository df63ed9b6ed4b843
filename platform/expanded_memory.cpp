/*
 * Emulates an expanded memory board in ordinary memory. Allocate gives a handle its own pages, Map
 * only records which of them a frame page shows, and FramePage follows that record to the bytes,
 * so no mapping copies data. Callers reach the driver through Ems(), which prefers an installed
 * one over the machine's.
 */
#include "platform/expanded_memory.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace dos {
namespace {

constexpr uint16_t kFrameSegment = 0xE000;
constexpr int kPhysicalPages = 4;

struct Page {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kEmsPageBytes);
};

// The frame shows the logical pages mapped into it: what is written through
// the frame lands in the page itself, as with a real board.
class MachineEms final : public ExpandedMemory {
 public:
  // Only whole pages count: 100 KiB gives 6 pages, and FreeKiB then reports 96.
  explicit MachineEms(uint32_t kib) : kib_(kib), freePages_(kib / 16) {}

  bool DeviceReady() override { return kib_ > 0; }
  uint16_t PageFrame() override { return kib_ > 0 ? kFrameSegment : 0; }

  DosResult<uint16_t> Allocate(uint16_t pages) override {
    if (!DeviceReady()) return DosResult<uint16_t>::Failure(kInvalidFunction);
    if (pages == 0 || pages > freePages_) return DosResult<uint16_t>::Failure(kNotEnoughMemory);
    // The lowest unused number is taken, so a freed handle's number comes back into use.
    uint16_t handle = 1;
    while (handles_.count(handle)) ++handle;
    handles_[handle].pages.resize(pages);
    freePages_ -= pages;
    return handle;
  }

  DosStatus Free(uint16_t handle) override {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return Failed(kInvalidHandle);
    // The frame must let go of these pages before they are erased, since FramePage looks up a
    // mapped handle without testing it.
    for (Mapping& mapping : frame_)
      if (mapping.handle == handle) mapping = {};
    freePages_ += static_cast<uint32_t>(it->second.pages.size());
    handles_.erase(it);
    return {};
  }

  DosStatus Map(uint16_t handle, uint16_t logicalPage, uint8_t physicalPage) override {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return Failed(kInvalidHandle);
    // Logical pages count from 0: a handle with 3 pages accepts 0 to 2.
    if (physicalPage >= kPhysicalPages || logicalPage >= it->second.pages.size())
      return Failed(kInvalidFunction);
    frame_[physicalPage] = {handle, logicalPage, true};
    return {};
  }

  std::span<uint8_t> FramePage(uint8_t physicalPage) override {
    if (physicalPage >= kPhysicalPages) return {};
    const Mapping& mapping = frame_[physicalPage];
    // An unmapped frame page has 16 KiB of its own, so it can still be read and written without
    // touching a handle's pages.
    if (!mapping.mapped) return unmapped_[physicalPage].bytes;
    // Two frame pages mapped to the same logical page give the same bytes. The span is good only
    // until the handle is freed.
    return handles_[mapping.handle].pages[mapping.logicalPage].bytes;
  }

  DosStatus SaveMapping(uint16_t handle) override {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return Failed(kInvalidHandle);
    it->second.saved = frame_;
    return {};
  }

  DosStatus RestoreMapping(uint16_t handle) override {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return Failed(kInvalidHandle);
    frame_ = it->second.saved;
    return {};
  }

  uint32_t FreeKiB() override { return freePages_ * 16; }

 private:
  struct Mapping {
    uint16_t handle = 0;
    uint16_t logicalPage = 0;
    bool mapped = false;
  };
  struct Allocation {
    std::vector<Page> pages;
    // One saved mapping per handle: a second save replaces it, and restoring does not use it up.
    // Restoring without a save unmaps the whole frame.
    std::array<Mapping, kPhysicalPages> saved{};
  };

  uint32_t kib_;
  uint32_t freePages_;
  std::map<uint16_t, Allocation> handles_;
  std::array<Mapping, kPhysicalPages> frame_{};
  std::array<Page, kPhysicalPages> unmapped_{};
};

// `installed` is not owned; whoever sets it keeps it alive until it is replaced.
struct EmsState {
  std::unique_ptr<MachineEms> machine = std::make_unique<MachineEms>(4096);
  uint32_t kib = 4096;
  ExpandedMemory* installed = nullptr;
};

EmsState& State() {
  static EmsState state;
  return state;
}

}  // namespace

ExpandedMemory& Ems() { return State().installed ? *State().installed : *State().machine; }
void SetEms(ExpandedMemory* ems) { State().installed = ems; }

// The old machine goes with its handles and pages, so references and spans taken from it must not
// be used afterwards. An installed driver stays in front.
void ResetEms(uint32_t kib) {
  State().kib = kib;
  State().machine = std::make_unique<MachineEms>(kib);
}

uint32_t EmsKiB() { return State().kib; }

}  // namespace dos
