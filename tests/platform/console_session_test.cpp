// How a program's screen ends: the QELSCREEN dump and the plain text left on
// standard output, by every way out.
#include "platform/console_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

#include "fileutil/console.h"
#include "platform/screen.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_machine.h"

namespace dos {
namespace {

class ConsoleSessionTest : public ::testing::Test {
 protected:
  qeltest::TempMachine machine{qeltest::WithEnvironment({"QELSCREEN=%ROOT%/screen.txt"})};

  qeltest::ScreenDump Dump() const {
    auto dump = qeltest::ScreenDump::Parse(machine.ReadFile("screen.txt"));
    EXPECT_TRUE(dump);
    return dump.value_or(qeltest::ScreenDump{});
  }
};

TEST_F(ConsoleSessionTest, ExitWritesTheDumpAndThePlainScreen) {
  EXPECT_EXIT(
      {
        TheScreen().WriteText(2, 3, "hello \xB0", 0x1E);
        TheScreen().SetCursor(4, 6);
        ExitProgram(7);
      },
      ::testing::ExitedWithCode(7), "");
  qeltest::ScreenDump dump = Dump();
  EXPECT_EQ(dump.rows, 25);
  EXPECT_EQ(dump.Text(2, 3, 7), "hello \u2591");
  EXPECT_EQ(dump.Attr(2, 3), 0x1E);
  EXPECT_EQ(dump.cursorColumn, 6);
  EXPECT_EQ(dump.cursorRow, 4);
}

// The signal comes from outside, as a user's kill, and the end runs while
// the program waits (for a key, say).
TEST_F(ConsoleSessionTest, TermAndHupEndWithTheDumpAndStatus255) {
  for (int signal : {SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          detail::InstallSignalHandlers();
          TheScreen().WriteText(1, 1, "was here", 0x07);
          kill(getpid(), signal);
          Waiting waiting;
          for (;;) pause();
        },
        ::testing::ExitedWithCode(255), "");
    EXPECT_EQ(Dump().Text(1, 1, 8), "was here");
  }
}

TEST_F(ConsoleSessionTest, InterruptDoesNotEndTheProgram) {
  EXPECT_EXIT(
      {
        detail::InstallSignalHandlers();
        std::raise(SIGINT);
        ExitProgram(3);
      },
      ::testing::ExitedWithCode(3), "");
}

// Without a terminal the plain screen goes to standard output; after the
// found screen is put back, the screen from just before that.
TEST(PlainScreenTest, ShowsTheOutcomeNotTheBlankScreenFound) {
  qeltest::TempMachine machine;
  auto run = [&](const char* how) {
    return qeltest::RunProgram(machine, PLAIN_SCREEN_PROBE, {how});
  };
  qeltest::RunResult drawn = run("draw");
  EXPECT_EQ(drawn.output, "  drawn\n\nlast\n");
  qeltest::RunResult restored = run("restore");
  EXPECT_EQ(restored.output, "  drawn\n\nlast\n");
  ASSERT_TRUE(restored.screen);
  EXPECT_EQ(restored.screen->Text(1, 1, 10), std::string(10, ' '));
}

// A line-mode program's text is on its streams once; the dump shows it as
// the screen would.
TEST(LineConsoleTest, TextGoesToTheStreamsOnceAndOntoTheDumpedScreen) {
  qeltest::TempMachine machine;
  qeltest::RunResult run = qeltest::RunProgram(machine, LINE_CONSOLE_PROBE, {});
  EXPECT_EQ(run.exitStatus, 4);
  EXPECT_EQ(run.output, "first\nsecond\n");
  EXPECT_EQ(run.errors, "oops\n");
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(run.screen->Text(1, 1, 6), "first ");
  EXPECT_EQ(run.screen->Text(2, 1, 6), "second");
  EXPECT_EQ(run.screen->Text(3, 1, 5), "oops ");
  EXPECT_EQ(run.screen->cursorRow, 4);
  EXPECT_EQ(run.screen->cursorColumn, 1);
}

class RecordingSound : public Sound {
 public:
  void Tone(int hertz, int milliseconds) override { tones.push_back({hertz, milliseconds}); }
  std::vector<std::pair<int, int>> tones;
};

TEST(CursorAndBeepTest, SaveAndHideCursorRecordsThenHides) {
  qeltest::TempMachine machine;
  TheScreen().SetCursor(7, 12);
  TheScreen().SetShape({5, 7});
  qel::SaveAndHideCursor();
  EXPECT_EQ(qel::SavedCursorState().row, 7);
  EXPECT_EQ(qel::SavedCursorState().column, 12);
  EXPECT_EQ(qel::SavedCursorState().shape, (CursorShape{5, 7}));
  EXPECT_TRUE(TheScreen().Shape().Hidden());
  EXPECT_EQ(TheScreen().Shape().start, 0x20);
}

TEST(CursorAndBeepTest, BeepIs200HertzFor300Milliseconds) {
  RecordingSound sound;
  SetSound(&sound);
  qel::Beep();
  SetSound(nullptr);
  EXPECT_EQ(sound.tones, (std::vector<std::pair<int, int>>{{200, 300}}));
}

}  // namespace
}  // namespace dos
