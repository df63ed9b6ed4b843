/*
 * Emulates extended memory with one byte vector per handle. Allocate and Free keep freeKib_ in
 * step with the blocks, while MoveIn and MoveOut copy only after Find has accepted the handle and
 * the range. Callers come in through Xms(), which prefers an installed driver over the machine's.
 */
#include "platform/extended_memory.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace dos {
namespace {

class MachineXms final : public ExtendedMemory {
 public:
  explicit MachineXms(uint32_t kib) : kib_(kib), freeKib_(kib) {}

  bool DriverFound() override { return kib_ > 0; }

  DosResult<uint16_t> Allocate(uint32_t kib) override {
    if (!DriverFound()) return DosResult<uint16_t>::Failure(kInvalidFunction);
    if (kib == 0 || kib > freeKib_) return DosResult<uint16_t>::Failure(kNotEnoughMemory);
    // Numbers are reused from the lowest up. Each block takes at least 1 KiB, so the default 15360
    // KiB never needs a handle above 15360.
    uint16_t handle = 1;
    while (blocks_.count(handle)) ++handle;
    // Widened before the multiplication, which in 32 bits would wrap from 4194304 KiB on. The new
    // bytes are zero.
    blocks_[handle].resize(static_cast<std::size_t>(kib) * 1024);
    freeKib_ -= kib;
    return handle;
  }

  DosStatus Free(uint16_t handle) override {
    auto it = blocks_.find(handle);
    if (it == blocks_.end()) return Failed(kInvalidHandle);
    // The division is exact, as blocks are sized in whole KiB.
    freeKib_ += static_cast<uint32_t>(it->second.size() / 1024);
    blocks_.erase(it);
    return {};
  }

  DosStatus MoveIn(uint16_t handle, uint32_t offset, std::span<const uint8_t> from) override {
    std::vector<uint8_t>* block = Find(handle, offset, from.size());
    // A bad handle, an odd length and a range outside the block all give this same error, before
    // any byte is moved.
    if (!block) return Failed(kInvalidFunction);
    std::copy(from.begin(), from.end(), block->begin() + offset);
    return {};
  }

  DosStatus MoveOut(uint16_t handle, uint32_t offset, std::span<uint8_t> to) override {
    std::vector<uint8_t>* block = Find(handle, offset, to.size());
    if (!block) return Failed(kInvalidFunction);
    std::copy_n(block->begin() + offset, to.size(), to.begin());
    return {};
  }

  uint32_t FreeKiB() override { return freeKib_; }

 private:
  // The offset is tested before it is subtracted, so the difference cannot wrap. In a 1024-byte
  // block at offset 1020, 4 bytes pass and 6 are refused; offset 1024 passes only with length 0.
  std::vector<uint8_t>* Find(uint16_t handle, uint32_t offset, std::size_t length) {
    auto it = blocks_.find(handle);
    if (it == blocks_.end() || length % 2 != 0 || offset > it->second.size() ||
        length > it->second.size() - offset)
      return nullptr;
    return &it->second;
  }

  uint32_t kib_;
  uint32_t freeKib_;
  std::map<uint16_t, std::vector<uint8_t>> blocks_;
};

struct XmsState {
  std::unique_ptr<MachineXms> machine = std::make_unique<MachineXms>(15360);
  uint32_t kib = 15360;
  ExtendedMemory* installed = nullptr;
};

XmsState& State() {
  static XmsState state;
  return state;
}

}  // namespace

ExtendedMemory& Xms() { return State().installed ? *State().installed : *State().machine; }
void SetXms(ExtendedMemory* xms) { State().installed = xms; }

// Drops the old machine with all its blocks; handles from it mean nothing to the new one. An
// installed driver stays in use.
void ResetXms(uint32_t kib) {
  State().kib = kib;
  State().machine = std::make_unique<MachineXms>(kib);
}

uint32_t XmsKiB() { return State().kib; }

}  // namespace dos
