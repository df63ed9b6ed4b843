// The snapshot of a product before and after its main program: the wait
// after it leaves no change unseen, however soon the change comes, and two
// snapshots differ for every kind of change.
#include "launcher/product_snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>

#include "launcher/product_files.h"
#include "tests/launcher/step_machine.h"

namespace qel {
namespace {

using qeltest::TempMachine;

int64_t ChangeTime(const std::string& host) {
  struct stat info {};
  stat(host.c_str(), &info);
  return int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
}

class ProductSnapshotTest : public testing::Test {
 protected:
  ProductSnapshotTest() {
    config.ProductDirectory = "C:\\PROD\\";
    config.ProductArchiveDirectory = "C:\\ARC\\";
    config.ProductName = "EDITOR";
    config.UseArchiver = "ZIP";
  }
  ProductSnapshot Take() { return SnapshotOf(config, ReadProductFiles(config, false)); }
  TempMachine machine{qeltest::StepMachineOptions()};
  ProductConfig config;
};

// The clock the host stamps with (its coarse clock), as it reads now.
int64_t StampClockNow() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Once the wait is over, the host's stamp clock is past every change time
// of the snapshot, so that a change from then on cannot show an old time,
// however soon it comes; each of many times.
TEST_F(ProductSnapshotTest, AfterTheWaitTheStampClockIsPastEveryChange) {
  for (int round = 0; round < 50; ++round) {
    std::string text = std::to_string(round);
    machine.WriteFile("PROD/SUB/A.TXT", text);
    ProductSnapshot before = Take();
    ASSERT_EQ(before.files.size(), 1u);
    WaitPastSnapshot(before);
    EXPECT_GT(StampClockNow(), before.latestChange) << round;
    chmod(machine.Host("PROD/SUB/A.TXT").c_str(), 0644 ^ (round % 2 ? 0 : 0200));
    EXPECT_GT(ChangeTime(machine.Host("PROD/SUB/A.TXT")), before.latestChange) << round;
    EXPECT_FALSE(SameProduct(before, Take())) << round;
  }
}

TEST_F(ProductSnapshotTest, EveryKindOfChangeTellsTheSnapshotsApart) {
  machine.WriteFile("PROD/A.TXT", "a");
  machine.WriteFile("PROD/SUB/B.TXT", "b");
  ProductSnapshot before = Take();
  ASSERT_TRUE(before.fine);
  EXPECT_TRUE(SameProduct(before, Take()));
  WaitPastSnapshot(before);
  machine.MakeFolder("PROD/NEW");
  EXPECT_FALSE(SameProduct(before, Take()));
  machine.WriteFile("PROD/A.TXT", "a");  // the same bytes written again
  std::filesystem::remove(machine.Host("PROD/NEW"));
  EXPECT_FALSE(SameProduct(before, Take()));
}

}  // namespace
}  // namespace qel
