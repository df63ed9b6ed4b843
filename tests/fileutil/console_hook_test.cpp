// NeedsConsoleHook and SetConsoleHook on machines whose console fast output
// is, or is not, served by a driver loaded at start-up.
#include <gtest/gtest.h>

#include <array>

#include "fileutil/console.h"
#include "platform/low_memory.h"

namespace qel {
namespace {

constexpr uint16_t kFirstBlock = 0x0255;
constexpr uint16_t kFirstBlockParagraphs = 0x0480;  // the block ends at 0x06D6:0000
constexpr uint8_t kFastConsole = 0x29;

class MachineDouble : public dos::LowMemory {
 public:
  explicit MachineDouble(dos::FarPointer console) { vectors_[kFastConsole] = console; }
  dos::FarPointer InterruptVector(uint8_t number) override { return vectors_[number]; }
  void SetInterruptVector(uint8_t number, dos::FarPointer handler) override {
    vectors_[number] = handler;
    ++changes;
  }
  uint16_t FirstMemoryControlBlock() override { return kFirstBlock; }
  uint16_t BlockParagraphs(uint16_t block) override {
    return block == kFirstBlock ? kFirstBlockParagraphs : 0;
  }
  int changes = 0;

 private:
  std::array<dos::FarPointer, 256> vectors_{};
};

class ConsoleHookTest : public ::testing::Test {
 protected:
  void Use(MachineDouble& machine) {
    dos::SetLowMemory(&machine);
    StartConsoleHook();
  }
  void TearDown() override { dos::SetLowMemory(nullptr); }
};

TEST_F(ConsoleHookTest, OnlyAHandlerInsideTheFirstBlockNeedsTheHook) {
  const struct {
    dos::FarPointer handler;
    bool needs;
  } cases[] = {
      {{0x0070, 0x0D3C}, false},       // the system's own console driver, low in memory
      {{kFirstBlock, 0x0000}, false},  // at the control block itself
      {{kFirstBlock, 0x0010}, true},   // the first byte of the block
      {{0x0300, 0x0123}, true},        // a driver inside it
      {{0x06D5, 0x000F}, true},        // its last byte
      {{0x06D6, 0x0000}, false},       // just past its end
      {{0x0000, 0x6D60}, false},       // the same place written another way
      {{0xC800, 0x0000}, false},       // above, in a program or upper memory
  };
  for (const auto& c : cases) {
    MachineDouble machine(c.handler);
    Use(machine);
    EXPECT_EQ(NeedsConsoleHook(), c.needs)
        << std::hex << c.handler.segment << ":" << c.handler.offset;
  }
}

TEST_F(ConsoleHookTest, WithADriverTheReplacementComesAndGoesAroundEachRun) {
  const dos::FarPointer driver{0x0300, 0x0123};
  MachineDouble machine(driver);
  Use(machine);
  SetConsoleHook(false);
  dos::FarPointer replacement = machine.InterruptVector(kFastConsole);
  EXPECT_NE(replacement, driver);
  SetConsoleHook(false);  // already replaced: nothing more
  EXPECT_EQ(machine.changes, 1);
  SetConsoleHook(true);
  EXPECT_EQ(machine.InterruptVector(kFastConsole), driver);
  SetConsoleHook(true);
  EXPECT_EQ(machine.changes, 2);
  SetConsoleHook(false);
  EXPECT_EQ(machine.InterruptVector(kFastConsole), replacement);
  SetConsoleHook(true);
  EXPECT_EQ(machine.InterruptVector(kFastConsole), driver);
}

TEST_F(ConsoleHookTest, WithoutADriverTheVectorIsNeverChanged) {
  MachineDouble machine({0x0070, 0x0D3C});
  Use(machine);
  for (bool restore : {false, true, false, true}) SetConsoleHook(restore);
  EXPECT_EQ(machine.changes, 0);
  EXPECT_EQ(machine.InterruptVector(kFastConsole), (dos::FarPointer{0x0070, 0x0D3C}));
}

// The first call decides for the rest of the run.
TEST_F(ConsoleHookTest, TheFirstCallDecides) {
  MachineDouble machine({0x0070, 0x0D3C});
  Use(machine);
  SetConsoleHook(true);
  machine.SetInterruptVector(kFastConsole, {0x0300, 0x0123});
  SetConsoleHook(false);
  EXPECT_EQ(machine.InterruptVector(kFastConsole), (dos::FarPointer{0x0300, 0x0123}));
}

TEST(HostLowMemoryTest, TheHostsConsoleNeedsNoHook) {
  StartConsoleHook();
  EXPECT_FALSE(NeedsConsoleHook());
}

}  // namespace
}  // namespace qel
