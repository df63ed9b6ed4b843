// Conventional memory, EMS and XMS: what the program's block gives back
// when it shrinks, and what the drivers hand out within their budgets.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/expanded_memory.h"
#include "platform/extended_memory.h"
#include "platform/heap.h"
#include "tests/testkit/run_program.h"

namespace dos {
namespace {

TEST(ProgramMemoryTest, TheBlockIsTheCodeBlockThenTheHeap) {
  qeltest::TempMachine machine(qeltest::WithEnvironment({"QELHEAP=100k"}));
  std::span<uint8_t> block = ProgramBlock().Bytes();
  ASSERT_EQ(block.size(), kCodeBlockBytes + 100 * 1024);
  EXPECT_EQ(TheHeap().Base(), block.data() + kCodeBlockBytes);
  EXPECT_EQ(TheHeap().Size(), 100u * 1024);
  // The code block holds the program's own bytes.
  char head[4];
  std::ifstream("/proc/self/exe", std::ios::binary).read(head, 4);
  EXPECT_EQ(std::memcmp(block.data(), head, 4), 0);
  EXPECT_EQ(FreeConventionalMemory(), kProgramArea - block.size());

  EXPECT_EQ(ProgramUsedTop(), kCodeBlockBytes);
  HeapBlock taken = TheHeap().Allocate(1000);
  EXPECT_EQ(ProgramUsedTop(), kCodeBlockBytes + 1008);
}

TEST(ProgramMemoryTest, ShrinkingGivesTheMemoryBackAndGrowingTakesItBlank) {
  qeltest::TempMachine machine;
  MemoryBlock& block = ProgramBlock();
  uint32_t full = static_cast<uint32_t>(block.Bytes().size());
  uint8_t* base = block.Bytes().data();
  std::memset(base, 0x5A, full);
  ASSERT_TRUE(block.Resize(3000).ok());
  EXPECT_EQ(block.Bytes().size(), 3000u);
  EXPECT_EQ(FreeConventionalMemory(), kProgramArea - 3000);
  ASSERT_TRUE(block.Resize(full).ok());
  EXPECT_EQ(block.Bytes().data(), base) << "the block grows in place";
  EXPECT_EQ(base[2999], 0x5A);
  EXPECT_EQ(base[3000], 0) << "what lay above the end is gone";
  EXPECT_EQ(base[full - 1], 0);
  EXPECT_EQ(block.Resize(full + 1024 * 1024).error, kNotEnoughMemory);
  EXPECT_EQ(block.Bytes().size(), full);
}

TEST(ProgramMemoryTest, ABlockLargerThanTheProgramAreaLeavesNothingFree) {
  qeltest::TempMachine machine(qeltest::WithEnvironment({"QELHEAP=700k"}));
  EXPECT_EQ(TheHeap().Size(), 700u * 1024);
  EXPECT_EQ(FreeConventionalMemory(), 0u);
}

TEST(ExpandedMemoryTest, PagesComeFromTheBudgetAndShowThroughTheFrame) {
  qeltest::TempMachine machine(qeltest::WithEnvironment({"QELEMS=64"}));
  ExpandedMemory& ems = Ems();
  ASSERT_TRUE(ems.DeviceReady());
  EXPECT_EQ(ems.PageFrame(), 0xE000);
  EXPECT_EQ(EmsKiB(), 64u);
  EXPECT_FALSE(ems.Allocate(5).ok());
  auto handle = ems.Allocate(3);
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(ems.FreeKiB(), 16u);
  ASSERT_TRUE(ems.SaveMapping(handle.value).ok());
  for (uint16_t page = 0; page < 3; ++page) {
    ASSERT_TRUE(ems.Map(handle.value, page, 0).ok());
    std::memset(ems.FramePage(0).data(), 'a' + page, kEmsPageBytes);
  }
  ASSERT_TRUE(ems.Map(handle.value, 1, 2).ok());
  EXPECT_EQ(ems.FramePage(2)[kEmsPageBytes - 1], 'b') << "a mapped page shows its contents";
  EXPECT_EQ(ems.FramePage(0)[0], 'c');
  EXPECT_FALSE(ems.Map(handle.value, 3, 0).ok());
  EXPECT_FALSE(ems.Map(handle.value, 0, 4).ok());
  ASSERT_TRUE(ems.RestoreMapping(handle.value).ok());
  ASSERT_TRUE(ems.Free(handle.value).ok());
  EXPECT_EQ(ems.FreeKiB(), 64u);
  EXPECT_FALSE(ems.Free(handle.value).ok());
}

TEST(ExpandedMemoryTest, NoDriverWithQelemsZero) {
  qeltest::TempMachine machine(qeltest::WithEnvironment({"QELEMS=0", "QELXMS=0"}));
  EXPECT_FALSE(Ems().DeviceReady());
  EXPECT_EQ(Ems().PageFrame(), 0);
  EXPECT_FALSE(Ems().Allocate(1).ok());
  EXPECT_FALSE(Xms().DriverFound());
  EXPECT_FALSE(Xms().Allocate(1).ok());
}

TEST(ExtendedMemoryTest, BlocksComeFromTheBudgetAndMovesAreEven) {
  qeltest::TempMachine machine(qeltest::WithEnvironment({"QELXMS=100"}));
  ExtendedMemory& xms = Xms();
  ASSERT_TRUE(xms.DriverFound());
  EXPECT_FALSE(xms.Allocate(101).ok());
  auto handle = xms.Allocate(60);
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(xms.FreeKiB(), 40u);
  std::vector<uint8_t> out(1000), in(1000);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 3);
  ASSERT_TRUE(xms.MoveIn(handle.value, 500, out).ok());
  ASSERT_TRUE(xms.MoveOut(handle.value, 500, in).ok());
  EXPECT_EQ(in, out);
  EXPECT_FALSE(xms.MoveIn(handle.value, 0, std::span(out).first(999)).ok()) << "odd length";
  EXPECT_FALSE(xms.MoveOut(handle.value, 60 * 1024 - 998, in).ok()) << "past the block's end";
  ASSERT_TRUE(xms.Free(handle.value).ok());
  EXPECT_EQ(xms.FreeKiB(), 100u);
}

TEST(MemorySettingsTest, MalformedQelemsOrQelxmsStopsTheStart) {
  for (const char* setting : {"QELEMS=12x", "QELXMS=-1", "QELEMS=99999999999"}) {
    qeltest::TempMachine machine(qeltest::WithEnvironment({setting}));
    EXPECT_NE(machine.startError().find(std::string(setting).substr(0, 6)), std::string::npos)
        << setting;
  }
}

}  // namespace
}  // namespace dos
