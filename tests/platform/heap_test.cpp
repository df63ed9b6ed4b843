/*
 * Checks a heap of fixed size that rounds requests up to 16 bytes and joins freed space with its
 * free neighbours. Each HeapBlock owns its space, so releasing it, assigning over it or moving
 * from it decides who gives it back.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(HeapTest, AllocatesUntilFullAndGivesBlocksBack) {
  Heap heap(1024);
  EXPECT_EQ(heap.LargestFreeBlock(), 1024u);
  HeapBlock a = heap.Allocate(500);
  HeapBlock b = heap.Allocate(500);
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(heap.Allocate(100));  // 1024 - 2 * 512 is nothing
  EXPECT_EQ(heap.TotalFree(), 0u);
  a.Release();
  EXPECT_EQ(heap.LargestFreeBlock(), 512u);
  EXPECT_FALSE(heap.Allocate(513));
  // Assigning an empty block over b frees what b held, without Release.
  b = HeapBlock();
  EXPECT_EQ(heap.LargestFreeBlock(), 1024u);  // neighbours join again
}

TEST(HeapTest, FreedHolesJoinTheirNeighboursOnBothSides) {
  Heap heap(16 * 10);
  std::vector<HeapBlock> blocks;
  for (int i = 0; i < 10; ++i) blocks.push_back(heap.Allocate(16));
  blocks[3].Release();
  blocks[5].Release();
  EXPECT_EQ(heap.LargestFreeBlock(), 16u);
  blocks[4].Release();
  EXPECT_EQ(heap.LargestFreeBlock(), 48u);
  // Holes below don't lower the top: block 9 ends at 160, and once freed block 8 ends at 144.
  EXPECT_EQ(heap.UsedTop(), 160u);
  blocks[9].Release();
  EXPECT_EQ(heap.UsedTop(), 144u);
}

TEST(HeapTest, ZeroAndOversizedRequestsGetNothing) {
  Heap heap(64);
  EXPECT_FALSE(heap.Allocate(0));
  EXPECT_FALSE(heap.Allocate(65));
  HeapBlock moved = heap.Allocate(64);
  HeapBlock target = std::move(moved);
  EXPECT_FALSE(moved);
  EXPECT_TRUE(target);
  EXPECT_EQ(target.size(), 64u);
}

}  // namespace
}  // namespace dos
