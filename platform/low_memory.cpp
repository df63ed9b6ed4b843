#include "platform/low_memory.h"

#include <array>

namespace dos {
namespace {

// The system's own code sits in the low segments; the first memory block
// (the drivers of the configuration) starts above it.
constexpr uint16_t kBiosDataSegment = 0x0070;
constexpr uint16_t kDosKernelSegment = 0x0116;
constexpr uint16_t kFirstControlBlock = 0x0255;
constexpr uint16_t kFirstBlockParagraphs = 0x0480;

class HostLowMemory final : public LowMemory {
 public:
  HostLowMemory() {
    for (int number = 0; number < 256; ++number)
      vectors_[number] = {kDosKernelSegment, static_cast<uint16_t>(0x1000 + number * 4)};
    vectors_[0x29] = {kBiosDataSegment, 0x0D3C};  // the console driver's fast output
  }

  FarPointer InterruptVector(uint8_t number) override { return vectors_[number]; }
  void SetInterruptVector(uint8_t number, FarPointer handler) override {
    vectors_[number] = handler;
  }
  uint16_t FirstMemoryControlBlock() override { return kFirstControlBlock; }
  uint16_t BlockParagraphs(uint16_t controlBlock) override {
    return controlBlock == kFirstControlBlock ? kFirstBlockParagraphs : 0;
  }

 private:
  std::array<FarPointer, 256> vectors_;
};

LowMemory*& Installed() {
  static LowMemory* installed = nullptr;
  return installed;
}

}  // namespace

LowMemory& TheLowMemory() {
  static HostLowMemory host;
  return Installed() ? *Installed() : host;
}

void SetLowMemory(LowMemory* memory) { Installed() = memory; }

}  // namespace dos
