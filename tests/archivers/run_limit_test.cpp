// The harness never waits for a hung archiver: past its time limit the
// program, and what it started, is killed.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/testkit/run_program.h"

namespace qeltest {
namespace {

TEST(RunLimitTest, AProgramPastItsTimeLimitIsKilledWithWhatItStarted) {
  TempMachine machine;
  RunOptions options;
  options.program = "/bin/sh";
  options.arguments = {"-c", "sleep 30 & sleep 30"};
  options.timeoutSeconds = 1;
  auto start = std::chrono::steady_clock::now();
  RunResult run = RunProgram(machine, options);
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.exitStatus, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10 * TimeoutScale()));
}

}  // namespace
}  // namespace qeltest
