// Both ends of a run. Each ends the process, so each runs as a death test
// and is judged by the QELSCREEN dump it leaves.
#include "launcher/fatal_error.h"

#include <gtest/gtest.h>

#include "launcher/launch_state.h"
#include "launcher/product_config.h"
#include "launcher/start_up.h"
#include "launcher/status_screen.h"
#include "platform/environment.h"
#include "platform/heap.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/startup.h"
#include "tests/testkit/run_program.h"

namespace qel {
namespace {

// The heap size is a parameter because it decides whether a screen can be saved. WORK is where a
// run starts, and OTHER gives it somewhere to stray to.
qeltest::MachineOptions Machine(const char* heap) {
  qeltest::MachineOptions options =
      qeltest::WithEnvironment({"QELSCREEN=%ROOT%/screen.txt", std::string("QELHEAP=") + heap});
  options.folders = {"WORK", "OTHER"};
  options.currentFolder = "WORK";
  return options;
}

// The screen a user had before starting QEL, cursor on row 5.
void UsersScreen() {
  dos::TheScreen().WriteText(1, 1, "user$ qel editor", 0x07);
  dos::TheScreen().SetCursor(5, 10);
}

class FatalErrorTest : public ::testing::Test {
 protected:
  // The run ends in a child process, so nothing it changed in memory reaches the test; the dump
  // file is all that comes back. A dump that does not parse is reported once, and the checks then
  // go on with a blank one instead of reading an empty optional. The machine must be set before
  // this is called.
  qeltest::ScreenDump Dump() const {
    auto dump = qeltest::ScreenDump::Parse(machine->ReadFile("screen.txt"));
    EXPECT_TRUE(dump);
    return dump.value_or(qeltest::ScreenDump{});
  }
  // A pointer, since each test picks its own heap size and one test needs a new machine for each
  // case.
  std::unique_ptr<qeltest::TempMachine> machine;
};

TEST_F(FatalErrorTest, AMessageEndsWith255AndTheStatusScreenStays) {
  machine = std::make_unique<qeltest::TempMachine>(Machine("400k"));
  // The order inside matters: the launch state is recorded while WORK is current, and only then
  // does the run move to OTHER.
  EXPECT_EXIT(
      {
        RecordLaunchState();
        ShowBusy(kParsingIniLine);
        dos::SetCurrentDirectoryAndDrive("C:\\OTHER");
        // Shows where the run ended up, after FatalError had its say.
        dos::AddExitHandler(
            [] { dos::TheScreen().WriteText(25, 1, dos::CurrentDirectoryText(), 0x07); });
        FatalError("Something is wrong");
      },
      ::testing::ExitedWithCode(255), "");
  qeltest::ScreenDump dump = Dump();
  // The message has 18 characters. Reading 19 shows that a blank follows it, and the two colour
  // checks cover its first and last letter.
  EXPECT_EQ(dump.Text(19, 1, 19), "Something is wrong ");
  EXPECT_EQ(dump.Attr(19, 1), 0x0C);
  EXPECT_EQ(dump.Attr(19, 18), 0x0C);
  EXPECT_EQ(dump.Text(8, 42, 4), "Busy");
  // The high bit of 0x8D makes the text blink: the step that was busy when the run failed still
  // shows as busy.
  EXPECT_EQ(dump.Attr(8, 42), 0x8D);
  EXPECT_EQ(dump.Text(6, 3, 15), "Calling product");
  EXPECT_EQ(dump.cursorColumn, 1);
  EXPECT_EQ(dump.cursorRow, 20);
  EXPECT_TRUE(dump.cursorVisible);
  // The exit handler wrote this, so WORK was current again by the time it ran.
  EXPECT_EQ(dump.Text(25, 1, 8), "C:\\WORK ");
}

TEST_F(FatalErrorTest, FreesTheEnvironmentCopyAndMakesTheMasterCurrent) {
  machine = std::make_unique<qeltest::TempMachine>(Machine("400k"));
  // Free memory is measured after RecordLaunchState, so what that call keeps is not counted as a
  // leak. The 4096-byte copy is then both owned by the launch state and current, and the end has
  // to undo both.
  EXPECT_EXIT(
      {
        RecordLaunchState();
        uint32_t freeBefore = dos::TheHeap().TotalFree();
        LaunchState& launch = Launch();
        launch.ProductEnvironment.Own(dos::MasterEnvironment().CopyInto(4096));
        dos::SetCurrentEnvironment(launch.ProductEnvironment.block());
        dos::AddExitHandler([freeBefore] {
          // Checked inside the child, where the heap and the environments still exist. The start
          // environment must survive: only the product's copy is given up.
          bool freed = dos::TheHeap().TotalFree() == freeBefore &&
                       &dos::CurrentEnvironment() == &dos::MasterEnvironment() &&
                       Launch().ProductEnvironment.empty() && !Launch().StartEnvironment.empty();
          dos::TheScreen().WriteText(25, 1, freed ? "freed" : "kept", 0x07);
        });
        FatalError("x");
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(Dump().Text(25, 1, 5), "freed");
}

TEST_F(FatalErrorTest, NoEnvironmentBlockStopsTheStart) {
  machine = std::make_unique<qeltest::TempMachine>(Machine("400k"));
  // The statement never calls FatalError itself. RecordLaunchState has to end the process, as a
  // death test fails if its statement returns.
  EXPECT_EXIT(
      {
        dos::MasterEnvironment() = dos::EnvBlock();
        RecordLaunchState();
      },
      ::testing::ExitedWithCode(255), "");
  qeltest::ScreenDump dump = Dump();
  EXPECT_EQ(dump.Text(19, 1, 36), "Unable to obtain master environment ");
  EXPECT_EQ(dump.Attr(19, 1), 0x0C);
}

TEST_F(FatalErrorTest, TheNormalEndPutsTheScreenBackAsConfigured) {
  struct Case {
    bool restoreScreen;
    const char* heap;
    const char* row1;  // what row 1 shows at the end
    // Where the cursor must end: at column 10, row 5, where UsersScreen put it, when the screen is
    // to be restored, otherwise at column 1, row 19.
    int cursorColumn, cursorRow;
  };
  const Case cases[] = {
      {true, "400k", "user$ qel editor", 10, 5},
      {false, "400k", "\xE2\x95\x92\xE2\x95\x90", 1, 19},  // the status screen's frame
      // No room to save any screen: the mode change clears it, and only the
      // cursor moves.
      {true, "1k", "      ", 10, 5},
      {false, "1k", "      ", 1, 19},
  };
  for (const Case& c : cases) {
    // A new machine for each case, so a dump left by the previous one cannot be taken for this
    // one's.
    machine = std::make_unique<qeltest::TempMachine>(Machine(c.heap));
    // The status is 3, the low byte of 0x0203; the 2 in the high byte must not show in it.
    EXPECT_EXIT(
        {
          UsersScreen();
          RecordLaunchState();
          ShowDone(kDeleteDirectoriesLine);
          Config().RestoreScreen = c.restoreScreen;
          Launch().MainExitCode = 0x0203;  // exit code 3
          FatalError("");
        },
        ::testing::ExitedWithCode(3), "")
        << c.restoreScreen << c.heap;
    qeltest::ScreenDump dump = Dump();
    std::string row1 = c.row1;
    // Text counts screen columns, but size() counts bytes. The two frame characters take three
    // bytes each in UTF-8, so their width is given as 2, not 6; the other rows are plain ASCII,
    // where both counts agree.
    EXPECT_EQ(dump.Text(1, 1, row1[0] == '\xE2' ? 2 : static_cast<int>(row1.size())), row1)
        << c.restoreScreen << c.heap;
    EXPECT_EQ(dump.cursorColumn, c.cursorColumn) << c.restoreScreen << c.heap;
    EXPECT_EQ(dump.cursorRow, c.cursorRow) << c.restoreScreen << c.heap;
    EXPECT_TRUE(dump.cursorVisible);
    EXPECT_EQ(dump.mode, 3);
    // Only this case still has the status screen at the end: restoring replaces it with the
    // user's, and with a 1k heap it is cleared.
    if (!c.restoreScreen && c.heap == std::string("400k")) {
      EXPECT_EQ(dump.Text(17, 42, 4), "Done");
      EXPECT_EQ(dump.Attr(17, 42), 0x0B);
    }
  }
}

}  // namespace
}  // namespace qel
