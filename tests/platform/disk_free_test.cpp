/*
 * Checks how host disk sizes in bytes become sector and cluster counts that stay below 2 GiB, and
 * that startup ends with status 255 on a malformed drive map.
 */
#include "platform/disk_free.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/startup.h"

namespace dos {
namespace {

constexpr uint64_t kGiB = 1024ull * 1024 * 1024;

TEST(DiskFreeTest, ClustersAreHostBlocksAndCountsAreCappedBelowTwoGiB) {
  // The first three inputs are in bytes. A 4096-byte block gives 8 sectors of 512, and 1 GiB free
  // gives 262144 clusters. A configured amount replaces the host's free space and is rounded down:
  // 10000 bytes make 2 clusters.
  struct {
    uint64_t block, free, total;
    std::optional<uint64_t> configured;
    uint16_t bytesPerSector, sectorsPerCluster;
    uint32_t freeClusters, totalClusters;
  } cases[] = {
      {4096, 1 * kGiB, 2 * kGiB - 4096, {}, 512, 8, 262144, 524287},
      {4096, 500 * kGiB, 900 * kGiB, {}, 512, 8, 524287, 524287},  // capped
      {4096, 500 * kGiB, 900 * kGiB, 20u << 20, 512, 8, 5120, 524287},
      {4096, 0, 1 * kGiB, 10000, 512, 8, 2, 262144},  // free=N counts whole clusters
      {1024, 10240, 20480, {}, 512, 2, 10, 20},
      {4096, 1 * kGiB, 1 << 20, 3 * kGiB, 512, 8, 524287, 524287},  // total never below free
  };
  for (const auto& c : cases) {
    DiskFree got = CappedDiskFree(c.block, c.free, c.total, c.configured);
    EXPECT_EQ(got.bytesPerSector, c.bytesPerSector);
    EXPECT_EQ(got.sectorsPerCluster, c.sectorsPerCluster);
    EXPECT_EQ(got.freeClusters, c.freeClusters) << c.free;
    EXPECT_EQ(got.totalClusters, c.totalClusters) << c.total;
    uint64_t cluster = uint64_t{got.bytesPerSector} * got.sectorsPerCluster;
    // 524287 clusters of 4096 bytes are 2147479552 bytes; one more would reach 2 GiB exactly.
    EXPECT_LE(got.freeClusters * cluster, 0x7FFFFFFFull);
  }
}

TEST(StartupDeathTest, AMalformedDriveMapEndsTheProgramNamingTheEntry) {
  char name[] = "program";
  char* argv[] = {name, nullptr};
  // The statement runs in a child process, so the changed QELDRIVES does not reach other tests.
  EXPECT_EXIT(
      {
        setenv("QELDRIVES", "C=/tmp;D=relative/folder", 1);
        StartPlatform(1, argv);
      },
      testing::ExitedWithCode(255), "QELDRIVES.*D=relative/folder");
}

}  // namespace
}  // namespace dos
