// "Creating working environment": the starting directory, and the PATH the
// main program gets in a private copy of the environment.
#include "launcher/working_environment.h"

#include <gtest/gtest.h>

#include "launcher/status_screen.h"
#include "launcher/steps.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "tests/launcher/step_machine.h"

namespace qel {
namespace {

using qeltest::StatusAttr;
using qeltest::StatusText;
using qeltest::TempMachine;

// The main program's directory comes first, then the product directory, which is left out when it
// is the same. An empty path still gets the leading semicolon, and a root directory keeps its
// backslash.
TEST(ExtendedPathTest, AppendsTheMainProgramsDirectoryAndTheProductDirectory) {
  struct Case {
    const char* path;
    const char* mainProgram;
    const char* productDirectory;
    std::string expected;
  };
  // The table keeps a pointer into this string, so it must outlive the cases. With 250 characters
  // taken, only the five of ";D:\A" still fit: the result is cut at 255, even in the middle of a
  // directory name.
  const std::string long250(250, 'P');
  const Case cases[] = {
      {"C:\\DOS", "D:\\APP\\BIN\\MAIN.EXE", "D:\\APP\\", "C:\\DOS;D:\\APP\\BIN;D:\\APP"},
      {"C:\\DOS", "D:\\APP\\MAIN.EXE", "D:\\APP\\", "C:\\DOS;D:\\APP"},
      {"", "D:\\APP\\MAIN.EXE", "D:\\APP\\", ";D:\\APP"},
      {"C:\\DOS", "C:\\MAIN.EXE", "D:\\APP\\", "C:\\DOS;C:\\;D:\\APP"},
      {"C:\\DOS", "C:\\MAIN.EXE", "C:\\", "C:\\DOS;C:\\"},
      {long250.c_str(), "D:\\APP\\BIN\\MAIN.EXE", "D:\\APP\\", long250 + ";D:\\A"},
  };
  for (const Case& c : cases) {
    ProductConfig config;
    config.ProductMainProgram = c.mainProgram;
    config.ProductDirectory = c.productDirectory;
    EXPECT_EQ(ExtendedPath(config, c.path).str(), c.expected) << c.mainProgram;
  }
}

class WorkingEnvironmentTest : public testing::Test {
 protected:
  // Each test must call this first, since the machine does not exist before it. The argument sets
  // up the machine's environment; the block the step works on is the separate one built here.
  void Start(std::vector<std::string> environment = {}) {
    machine = std::make_unique<TempMachine>(qeltest::StepMachineOptions(std::move(environment)));
    machine->MakeFolder("WORK/SUB");
    start = dos::EnvBlock::FromStrings({"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"});
    launch.StartEnvironment.Describe(&start);
    dos::SetCurrentEnvironment(&start);
    // Lies below the product directory, so that extending PATH has two different directories to
    // append.
    config.ProductMainProgram = "C:\\PROD\\BIN\\EDITOR.EXE";
  }
  void TearDown() override {
    // The current environment may be the product's copy, so it is detached before that copy is
    // released.
    dos::SetCurrentEnvironment(nullptr);
    launch.ProductEnvironment.Release();
  }
  std::unique_ptr<TempMachine> machine;
  dos::EnvBlock start;
  LaunchState launch;
  ProductConfig config = qeltest::EditorConfig();
  RunRecord record;
  // Refers to the members above rather than copying them: settings a test changes in config after
  // construction still reach the step.
  ProductRun run{config, launch, record};
};

TEST_F(WorkingEnvironmentTest, WithoutSettingsOnlyBusyThenDone) {
  Start();
  EXPECT_EQ(PrepareWorkingEnvironment(run).message, "");
  EXPECT_EQ(StatusText(kWorkingEnvironmentLine, 4), "Done");
  EXPECT_EQ(StatusAttr(kWorkingEnvironmentLine), 0x0B);
  EXPECT_EQ(dos::CurrentDirectoryText(), qeltest::kLaunchDirectory);
  // Compares addresses: the very same block must still be current, not an equal copy.
  EXPECT_EQ(&dos::CurrentEnvironment(), &start);
  EXPECT_TRUE(launch.ProductEnvironment.empty());
}

TEST_F(WorkingEnvironmentTest, AddToPathGivesTheMainProgramItsOwnCopy) {
  Start();
  config.AddToPath = true;
  EXPECT_EQ(PrepareWorkingEnvironment(run).message, "");
  // Stops the test here on failure, because the lines below dereference the copy's block.
  ASSERT_TRUE(launch.ProductEnvironment.OwnsCopy());
  EXPECT_EQ(&dos::CurrentEnvironment(), launch.ProductEnvironment.block());
  EXPECT_EQ(dos::GetEnv("PATH"), "C:\\DOS;C:\\PROD\\BIN;C:\\PROD");
  EXPECT_EQ(dos::GetEnv("COMSPEC"), "C:\\COMMAND.COM");
  EXPECT_EQ(start.Get("PATH"), "C:\\DOS");
  // The copy has 156 bytes more than the original, rounded up to a multiple of 16. An original of
  // 40 bytes would need 196 and get 208.
  EXPECT_EQ(launch.ProductEnvironment.block()->Size(), (start.Size() + 156 + 15) / 16 * 16);
}

// A failed allocation is not an error of the step: it reports no message, ends in Done and leaves
// the starting environment current.
TEST_F(WorkingEnvironmentTest, NoMemoryForTheCopyLeavesPathAlone) {
  Start({"QELHEAP=0"});
  config.AddToPath = true;
  EXPECT_EQ(PrepareWorkingEnvironment(run).message, "");
  EXPECT_EQ(StatusText(kWorkingEnvironmentLine, 4), "Done");
  EXPECT_EQ(&dos::CurrentEnvironment(), &start);
  EXPECT_EQ(dos::GetEnv("PATH"), "C:\\DOS");
}

TEST_F(WorkingEnvironmentTest, TheStartingDirectoryIsTakenFromTheLaunchDirectory) {
  Start();
  // A relative directory, resolved while C:\WORK is current; the absolute ones that follow do not
  // depend on where the previous call ended.
  config.StartingDirectory = "SUB\\";
  EXPECT_EQ(PrepareWorkingEnvironment(run).message, "");
  EXPECT_EQ(dos::CurrentDirectoryText(), "C:\\WORK\\SUB");
  config.StartingDirectory = "C:\\PROD\\";
  EXPECT_EQ(PrepareWorkingEnvironment(run).message, "");
  EXPECT_EQ(dos::CurrentDirectoryText(), "C:\\PROD");
  config.StartingDirectory = "C:\\NOWHERE\\";
  EXPECT_EQ(PrepareWorkingEnvironment(run).message, "Unable to ChDir to starting directory");
  // The failing step returns before Done is shown, so the word from its beginning stays.
  EXPECT_EQ(StatusText(kWorkingEnvironmentLine, 4), "Busy");
}

}  // namespace
}  // namespace qel
