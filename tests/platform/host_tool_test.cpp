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

// With sh -c the first word after the script is $0, so "one two" is $1 and "three" is $2. The
// space in $1 shows that arguments are passed whole, not split again.
HostToolCall Shell(const std::string& script, const std::string& directory) {
  return {.program = "/bin/sh",
          .arguments = {"-c", script, "sh", "one two", "three"},
          .directory = directory,
          .environment = {"GREETING=hello"}};
}

TEST(HostToolTest, RunsWithItsArgumentsFolderAndEnvironment) {
  TempMachine machine({.folders = {"work"}});
  // The script tries each thing a tool is given: arguments, environment, folder, both output
  // streams and input. The read fails at once because the tool finds its input at an end, so it
  // cannot hang waiting for a key.
  HostToolOutcome o = RunHostTool(
      Shell("echo \"$1|$2|$GREETING|$(pwd)\"; echo oops >&2; read x || echo no-input; exit 3",
            machine.Host("work")));
  EXPECT_EQ(o.error, kNoError);
  EXPECT_FALSE(o.timedOut);
  EXPECT_EQ(o.exitCode, 3);
  // error tells only whether the tool could be run; ok() also needs exit code 0, so here it is
  // false while error is kNoError.
  EXPECT_FALSE(o.ok());
  // Standard output and standard error arrive in one string, in the order written.
  EXPECT_EQ(o.output, "one two|three|hello|" + machine.Host("work") + "\noops\nno-input\n");
  EXPECT_TRUE(RunHostTool(Shell("exit 0", machine.root())).ok());
}

TEST(HostToolTest, AToolStillRunningWhenItsTimeIsUpIsKilled) {
  TempMachine machine;
  // exec puts sleep in the place of the shell, so the process that is killed is the sleeping one
  // itself and no child stays behind holding the output open.
  HostToolCall call = Shell("echo started; exec sleep 30", machine.root());
  call.bound = milliseconds(300);
  auto start = std::chrono::steady_clock::now();
  HostToolOutcome o = RunHostTool(call);
  // Ten seconds leaves room for a slow host, yet is well short of the 30 the tool would sleep.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(o.timedOut);
  // A killed tool has no exit code of its own, so it gets -1; what it printed before that is kept.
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
  // A folder that exists takes its host spelling, DATA becoming Data, while a last name that is
  // not there yet stays as given, so the result can be used to create the file.
  EXPECT_EQ(HostPathOf("D:\\DATA\\NEW.TXT").value, machine.Host("d/Data/NEW.TXT"));
  // Lower-case drives and forward slashes work too, and ".." is folded away: d/data/.. leaves d.
  EXPECT_EQ(HostPathOf("c:/d/data/..").value, machine.Host("d"));
  // Only the last name may be missing. NONE is a folder on the way, so this is kPathNotFound.
  EXPECT_EQ(HostPathOf("D:\\NONE\\X").error, kPathNotFound);
  EXPECT_EQ(HostPathOf("Q:\\X").error, kInvalidDrive);
}

// Reads up to 64 bytes and closes the handle. An error in opening comes back as text, so a failed
// comparison shows its number.
std::string ReadHandle(DosResult<FileHandle> handle) {
  if (!handle.ok()) return "<error " + std::to_string(handle.error) + ">";
  uint8_t buffer[64];
  auto got = Files().Read(handle.value, buffer);
  Files().Close(handle.value);
  return std::string(reinterpret_cast<char*>(buffer), got.ok() ? got.value : 0);
}

// The scratch folder is on the host side, outside the drives: the program
// reaches its files by handle, the tool by host path.
TEST(HostToolTest, AScratchFolderIsReachedBothWaysAndGoesWithAllItHolds) {
  TempMachine machine(
      {.drives = "C=%ROOT%/c", .environment = {"TMPDIR=%ROOT%/host"}, .folders = {"c", "host"}});
  machine.WriteFile("c/data.txt", "content");
  ASSERT_EQ(chmod(machine.Host("c/data.txt").c_str(), 0444), 0);
  std::string host;
  {
    // Starts as a failure, so that the check below proves Make sets it on success too.
    ErrorCode error = kGeneralFailure;
    std::unique_ptr<HostScratch> scratch = HostScratch::Make(error);
    ASSERT_TRUE(scratch) << error;
    EXPECT_EQ(error, kNoError);
    host = scratch->hostPath();
    // rfind with position 0 is a test for a prefix; the rest of the folder's name is not fixed.
    EXPECT_EQ(host.rfind(machine.Host("host") + "/QELSCRATCH-", 0), 0u) << host;
    auto created = scratch->Create("S.ARJ");
    ASSERT_TRUE(created.ok());
    EXPECT_EQ(Files()
                  .Write(created.value,
                         std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("staged"), 6))
                  .value,
              6u);
    Files().Close(created.value);
    // ReadFile takes a path relative to the machine's root, so the root and its slash are cut from
    // the host path.
    EXPECT_EQ(machine.ReadFile(host.substr(machine.root().size() + 1) + "/S.ARJ"), "staged");
    EXPECT_EQ(ReadHandle(scratch->Open("S.ARJ")), "staged");
    // The scratch name comes first and the DOS path second; the latter is looked up without regard
    // to case and finds data.txt.
    EXPECT_EQ(scratch->Link("00000001", "C:\\DATA.TXT"), kNoError);
    EXPECT_EQ(scratch->Link("00000002", "C:\\NONE\\X"), kPathNotFound);
    EXPECT_EQ(ReadHandle(scratch->Open("00000001")), "content");
    EXPECT_EQ(scratch->Open("NONE").error, kFileNotFound);
    // What a tool leaves behind goes too, read-only or not.
    machine.WriteFile(host.substr(machine.root().size() + 1) + "/left", "x");
    ASSERT_EQ(chmod((host + "/left").c_str(), 0444), 0);
    scratch->Remove("00000001");
    // data.txt still exists, so a link left behind would be seen here.
    EXPECT_FALSE(std::filesystem::exists(host + "/00000001"));
    // Nothing of it is on the drive.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(machine.Host("c")),
                            std::filesystem::directory_iterator()),
              1);
  }
  // The end of the block destroyed scratch, and that alone removes the folder with S.ARJ and the
  // read-only file in it. The linked file must keep its content.
  EXPECT_FALSE(std::filesystem::exists(host));
  EXPECT_EQ(machine.ReadFile("c/data.txt"), "content");
}

TEST(HostToolTest, AScratchFolderGoesToTmpWithoutAnAbsoluteTmpdir) {
  // A missing or relative TMPDIR falls back to /tmp, but an absolute one naming no folder is an
  // error, not a fallback. A null parent marks the case where Make must return nothing.
  const struct {
    std::vector<std::string> environment;
    ErrorCode error;
    const char* parent;
  } cases[] = {
      {{}, kNoError, "/tmp/"},
      {{"TMPDIR=relative"}, kNoError, "/tmp/"},
      {{"TMPDIR=%ROOT%/none"}, kPathNotFound, nullptr},
  };
  for (const auto& c : cases) {
    TempMachine machine({.environment = c.environment});
    ErrorCode error = kGeneralFailure;
    std::unique_ptr<HostScratch> scratch = HostScratch::Make(error);
    EXPECT_EQ(error, c.error);
    if (!c.parent) {
      EXPECT_EQ(scratch, nullptr);
      continue;
    }
    ASSERT_TRUE(scratch);
    EXPECT_EQ(scratch->hostPath().rfind(std::string(c.parent) + "QELSCRATCH-", 0), 0u);
  }
}

}  // namespace
}  // namespace dos
