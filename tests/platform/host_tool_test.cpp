// Host tools: started with their arguments, folder and environment, their
// output collected, a missing one reported, a hanging one killed.
#include "platform/host_tool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "platform/dos_files.h"
#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

using qeltest::TempMachine;
using std::chrono::milliseconds;

HostToolCall Shell(const std::string& script, const std::string& directory) {
  return {.program = "/bin/sh",
          .arguments = {"-c", script, "sh", "one two", "three"},
          .directory = directory,
          .environment = {"GREETING=hello"}};
}

TEST(HostToolTest, RunsWithItsArgumentsFolderAndEnvironment) {
  TempMachine machine({.folders = {"work"}});
  HostToolOutcome o = RunHostTool(
      Shell("echo \"$1|$2|$GREETING|$(pwd)\"; echo oops >&2; read x || echo no-input; exit 3",
            machine.Host("work")));
  EXPECT_EQ(o.error, kNoError);
  EXPECT_FALSE(o.timedOut);
  EXPECT_EQ(o.exitCode, 3);
  EXPECT_FALSE(o.ok());
  EXPECT_EQ(o.output, "one two|three|hello|" + machine.Host("work") + "\noops\nno-input\n");
  EXPECT_TRUE(RunHostTool(Shell("exit 0", machine.root())).ok());
}

TEST(HostToolTest, AToolStillRunningWhenItsTimeIsUpIsKilled) {
  TempMachine machine;
  HostToolCall call = Shell("echo started; exec sleep 30", machine.root());
  call.bound = milliseconds(300);
  auto start = std::chrono::steady_clock::now();
  HostToolOutcome o = RunHostTool(call);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(o.timedOut);
  EXPECT_EQ(o.exitCode, -1);
  EXPECT_EQ(o.output, "started\n");
}

TEST(HostToolTest, AMissingToolOrFolderIsAnError) {
  TempMachine machine;
  EXPECT_EQ(RunHostTool({.program = machine.Host("none"), .directory = machine.root()}).error,
            kFileNotFound);
  EXPECT_NE(RunHostTool(Shell("exit 0", machine.Host("gone"))).error, kNoError);
  EXPECT_EQ(FindHostTool("sh").empty(), false);
  EXPECT_EQ(FindHostTool("no-such-tool-here"), "");
}

TEST(HostToolTest, DosPathsBecomeHostPaths) {
  TempMachine machine({.drives = "C=%ROOT%;D=%ROOT%/d", .folders = {"d/Data"}});
  EXPECT_EQ(HostPathOf("D:\\DATA\\NEW.TXT").value, machine.Host("d/Data/NEW.TXT"));
  EXPECT_EQ(HostPathOf("c:/d/data/..").value, machine.Host("d"));
  EXPECT_EQ(HostPathOf("D:\\NONE\\X").error, kPathNotFound);
  EXPECT_EQ(HostPathOf("Q:\\X").error, kInvalidDrive);
}

TEST(HostToolTest, AScratchFolderIsReachedBothWaysAndGoesWithAllItHolds) {
  TempMachine machine({.folders = {"tmp"}});
  machine.WriteFile("data.txt", "content");
  ASSERT_EQ(chmod(machine.Host("data.txt").c_str(), 0444), 0);
  std::string host;
  {
    ErrorCode error = kGeneralFailure;
    std::unique_ptr<HostScratch> scratch = HostScratch::Make("C:\\TMP", error);
    ASSERT_TRUE(scratch) << error;
    EXPECT_EQ(error, kNoError);
    host = scratch->hostPath();
    EXPECT_EQ(HostPathOf(scratch->dosPath()).value, host);
    EXPECT_EQ(scratch->Link("00000001", "C:\\DATA.TXT"), kNoError);
    EXPECT_EQ(scratch->Link("00000002", "C:\\NONE\\X"), kPathNotFound);
    auto handle = Files().Open(DosPath(scratch->DosPathOf("00000001")), kOpenRead);
    ASSERT_TRUE(handle.ok());
    uint8_t buffer[16];
    EXPECT_EQ(Files().Read(handle.value, buffer).value, 7u);
    Files().Close(handle.value);
    // What a tool leaves behind goes too, read-only or not.
    machine.WriteFile(host.substr(machine.root().size() + 1) + "/left", "x");
    ASSERT_EQ(chmod((host + "/left").c_str(), 0444), 0);
    scratch->Remove("00000001");
    EXPECT_FALSE(std::filesystem::exists(host + "/00000001"));
  }
  EXPECT_FALSE(std::filesystem::exists(host));
  EXPECT_EQ(machine.ReadFile("data.txt"), "content");
  ErrorCode error = kNoError;
  EXPECT_EQ(HostScratch::Make("C:\\NONE", error), nullptr);
  EXPECT_EQ(error, kPathNotFound);
}

}  // namespace
}  // namespace dos
