// DOS file sharing: what an open that is there lets another open do, in one
// program and between programs, and what it keeps from deleting, renaming
// and creating the file anew.
#include "platform/file_sharing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_files.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

using qeltest::RunProgram;
using qeltest::RunResult;
using qeltest::TempMachine;

const DosPath kFile("C:\\HELD.DAT");

TEST(FileSharingTest, AnOpenIsRefusedWhatAnotherDeniesAndWhatItDeniesAnother) {
  const struct {
    uint8_t first, second;
    bool opens;
    const char* what;
  } cases[] = {
      {kOpenReadWrite | kDenyAll, kOpenRead, false, "deny all keeps out a reader"},
      {kOpenReadWrite | kDenyAll, kOpenRead | kDenyNone, false, "even one that denies nothing"},
      {kOpenWrite | kDenyAll, kOpenRead, false, "a write-only open denies as well"},
      {kOpenRead | kDenyNone, kOpenReadWrite | kDenyAll, false, "deny all: the file is read"},
      {kOpenRead, kOpenRead | kDenyAll, false, "deny all: a compatibility open reads it"},
      {kOpenRead | kDenyWrite, kOpenRead | kDenyWrite, true, "readers that deny writing"},
      {kOpenRead | kDenyWrite, kOpenRead | kDenyNone, true, "a reader beside one"},
      {kOpenRead | kDenyWrite, kOpenWrite, false, "a writer beside one"},
      {kOpenWrite, kOpenRead | kDenyWrite, false, "deny write: a write-only open writes it"},
      {kOpenRead | kDenyRead, kOpenWrite | kDenyNone, true, "a writer beside deny read"},
      {kOpenRead | kDenyRead, kOpenRead, false, "a reader beside deny read"},
      {kOpenReadWrite, kOpenReadWrite, true, "compatibility opens share everything"},
      {kOpenReadWrite | kDenyNone, kOpenReadWrite, true, "and so does deny none"},
  };
  TempMachine machine;
  machine.WriteFile("HELD.DAT", "held");
  for (const auto& c : cases) {
    auto first = Files().Open(kFile, c.first);
    ASSERT_TRUE(first.ok()) << c.what;
    auto second = Files().Open(kFile, c.second);
    EXPECT_EQ(second.ok(), c.opens) << c.what;
    if (second.ok()) {
      Files().Close(second.value);
    } else {
      EXPECT_EQ(second.error, kSharingViolation) << c.what;
    }
    Files().Close(first.value);
    // Refused only while the other is open.
    second = Files().Open(kFile, c.second);
    EXPECT_TRUE(second.ok()) << c.what << ": after the first was closed";
    if (second.ok()) Files().Close(second.value);
  }
}

TEST(FileSharingTest, AFileHeldWithADenyIsNeitherDeletedRenamedNorCreatedAnew) {
  const struct {
    uint8_t holder;
    bool refused;
  } cases[] = {
      {kOpenReadWrite | kDenyAll, true},
      {kOpenRead | kDenyWrite, true},
      {kOpenWrite | kDenyRead, true},
      {kOpenRead | kDenyNone, false},
      {kOpenRead, false},
  };
  TempMachine machine;
  for (const auto& c : cases) {
    machine.WriteFile("HELD.DAT", "held");
    auto holder = Files().Open(kFile, c.holder);
    ASSERT_TRUE(holder.ok()) << int{c.holder};
    auto created = Files().Create(kFile, kNormalFile);
    EXPECT_EQ(created.ok(), !c.refused) << int{c.holder};
    if (created.ok()) Files().Close(created.value);
    if (c.refused) {
      EXPECT_EQ(created.error, kSharingViolation) << int{c.holder};
      EXPECT_EQ(machine.ReadFile("HELD.DAT"), "held") << int{c.holder} << ": truncated";
      EXPECT_EQ(Files().Rename(kFile, "C:\\MOVED.DAT").error, kSharingViolation);
      EXPECT_EQ(Files().Delete(kFile).error, kSharingViolation);
      EXPECT_TRUE(machine.Exists("HELD.DAT")) << int{c.holder};
      Files().Close(holder.value);
      EXPECT_TRUE(Files().Delete(kFile).ok()) << int{c.holder} << ": after the close";
    } else {
      EXPECT_TRUE(Files().Rename(kFile, "C:\\MOVED.DAT").ok()) << int{c.holder};
      EXPECT_TRUE(Files().Delete("C:\\MOVED.DAT").ok()) << int{c.holder};
      Files().Close(holder.value);
    }
  }
}

TEST(FileSharingTest, ABatchDeleteLeavesWhatAnOpenDeniesAndWhatItWouldRefuse) {
  TempMachine machine({.folders = {"dir"}});
  for (const char* name : {"HELD.DAT", "SHARED.DAT", "FREE.DAT", "READONLY.DAT"})
    machine.WriteFile(std::string("dir/") + name, "x");
  chmod(machine.Host("dir/READONLY.DAT").c_str(), 0444);
  auto held = Files().Open("C:\\DIR\\HELD.DAT", kOpenRead | kDenyWrite);
  auto shared = Files().Open("C:\\DIR\\SHARED.DAT", kOpenRead | kDenyNone);
  ASSERT_TRUE(held.ok() && shared.ok());
  const DosPath paths[] = {"C:\\DIR\\HELD.DAT", "C:\\DIR\\SHARED.DAT", "C:\\DIR\\FREE.DAT",
                           "C:\\DIR\\READONLY.DAT", "C:\\DIR\\MISSING.DAT"};
  DosStatus outcomes[std::size(paths)];
  Files().DeleteFiles(paths, outcomes);
  EXPECT_EQ(outcomes[0].error, kSharingViolation);
  EXPECT_TRUE(outcomes[1].ok());
  EXPECT_TRUE(outcomes[2].ok());
  EXPECT_EQ(outcomes[3].error, kAccessDenied);
  EXPECT_EQ(outcomes[4].error, kFileNotFound);
  EXPECT_TRUE(machine.Exists("dir/HELD.DAT"));
  EXPECT_FALSE(machine.Exists("dir/SHARED.DAT"));
  EXPECT_FALSE(machine.Exists("dir/FREE.DAT"));
  Files().Close(held.value);
  Files().Close(shared.value);
}

TEST(FileSharingTest, TheLockCensusNamesAFileWhileAnOpenHoldsIt) {
  TempMachine machine;
  machine.WriteFile("HELD.DAT", "x");
  machine.WriteFile("FREE.DAT", "x");
  struct stat held, free;
  ASSERT_EQ(stat(machine.Host("HELD.DAT").c_str(), &held), 0);
  ASSERT_EQ(stat(machine.Host("FREE.DAT").c_str(), &free), 0);
  auto open = Files().Open(kFile, kOpenRead | kDenyWrite);
  ASSERT_TRUE(open.ok());
  EXPECT_TRUE(LockCensus().MayHold(held.st_ino));
  Files().Close(open.value);
  if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "the host lists no locks";
  EXPECT_FALSE(LockCensus().MayHold(held.st_ino));
  EXPECT_FALSE(LockCensus().MayHold(free.st_ino));
}

TEST(FileSharingTest, ASharingValueDosDoesNotKnowIsInvalidAccess) {
  TempMachine machine;
  machine.WriteFile("HELD.DAT", "held");
  for (uint8_t sharing : {0x50, 0x60, 0x70})
    EXPECT_EQ(Files().Open(kFile, kOpenRead | sharing).error, kInvalidAccess) << int{sharing};
}

// Opens that race never both hold a file deny all: whichever looks last
// sees the other.
TEST(FileSharingTest, RacingOpensNeverBothHoldAFileDenyAll) {
  TempMachine machine;
  machine.WriteFile("HELD.DAT", "held");
  std::atomic<int> holders{0}, overlaps{0}, held{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        auto opened = Files().Open(kFile, kOpenReadWrite | kDenyAll);
        if (!opened.ok()) continue;
        if (++holders > 1) ++overlaps;
        ++held;
        --holders;
        Files().Close(opened.value);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_GT(held.load(), 0);
}

std::string ChildOpens(const TempMachine& machine, const std::string& mode) {
  RunResult run = RunProgram(
      machine, {.program = "CHOPEN.EXE", .arguments = {kFile.str(), mode}, .timeoutSeconds = 10});
  return run.output;
}

TEST(FileSharingTest, ADenyHoldsAgainstAnotherProgram) {
  TempMachine machine;
  machine.WriteFile("HELD.DAT", "held");
  auto holder = Files().Open(kFile, kOpenReadWrite | kDenyAll | kNoInherit);
  ASSERT_TRUE(holder.ok());
  EXPECT_EQ(ChildOpens(machine, "00"), "error 32\n");
  EXPECT_EQ(ChildOpens(machine, "40"), "error 32\n");
  Files().Close(holder.value);
  EXPECT_EQ(ChildOpens(machine, "12"), "opened\n");

  // Compatibility opens in two programs share as ever.
  holder = Files().Open(kFile, kOpenReadWrite);
  ASSERT_TRUE(holder.ok());
  EXPECT_EQ(ChildOpens(machine, "02"), "opened\n");
  Files().Close(holder.value);
}

// A program that holds a file deny all and is killed gives it back: the
// file is another's to open at once, and no open ever waited.
TEST(FileSharingTest, AKilledHolderGivesTheFileBack) {
  TempMachine machine;
  machine.WriteFile("HELD.DAT", "held");
  std::string chopen = qeltest::ProgramPath("CHOPEN.EXE");
  std::string held = machine.Host("held");
  std::string script = "'" + chopen + "' 'C:\\HELD.DAT' 12 '" + held + "' > /dev/null &\n" +
                       "while [ ! -e '" + held + "' ]; do sleep 0.01; done\n" + "'" + chopen +
                       "' 'C:\\HELD.DAT' 00\n" + "kill -9 $!; wait $!\n" + "'" + chopen +
                       "' 'C:\\HELD.DAT' 12\n";
  RunResult run = RunProgram(
      machine, {.program = "/bin/sh", .arguments = {"-c", script}, .timeoutSeconds = 20});
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.output, "error 32\nopened\n") << run.errors;
  auto opened = Files().Open(kFile, kOpenReadWrite | kDenyAll);
  EXPECT_TRUE(opened.ok());
  if (opened.ok()) Files().Close(opened.value);
  EXPECT_EQ(machine.ReadFile("HELD.DAT"), "held");
}

}  // namespace
}  // namespace dos
