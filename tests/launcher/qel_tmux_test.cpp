// On a real terminal: what tmux shows must be what the QELSCREEN dump says,
// character and colour, while the screen is drawn and after the program
// ended and left it in the terminal.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/cp437.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/tmux_session.h"

namespace {

using qeltest::AsFromAShell;
using qeltest::ScreenDump;
using qeltest::TmuxSession;

// Cells of rows first..last as the dump has them and as the terminal shows
// them, `offset` rows further down; a blank is compared by its background.
void ExpectShown(const std::vector<std::vector<qeltest::TerminalCell>>& shown,
                 const ScreenDump& dump, int first, int last, const std::string& what,
                 int offset = 0) {
  ASSERT_GE(static_cast<int>(shown.size()), last + offset) << what;
  int wrong = 0;
  for (int row = first; row <= last; ++row)
    for (int column = 1; column <= dump.columns && wrong < 5; ++column) {
      const qeltest::TerminalCell& cell = shown[row + offset - 1][column - 1];
      char32_t ch = dump.Char(row, column);
      uint8_t attr = dump.Attr(row, column);
      bool same = ch == U' ' ? cell.ch == U' ' && (cell.attr & 0x70) == (attr & 0x70)
                             : cell.ch == ch && cell.attr == attr;
      if (!same) {
        ++wrong;
        std::string shownText, dumpText;
        dos::AppendUtf8(shownText, cell.ch);
        dos::AppendUtf8(dumpText, ch);
        ADD_FAILURE() << what << " row " << row << " column " << column << ": shows \"" << shownText
                      << "\" " << std::hex << int(cell.attr) << ", dump has \"" << dumpText << "\" "
                      << int(attr);
      }
    }
}

// Where the prompt goes after the program: the first row that shows it.
int PromptRow(const TmuxSession& tmux) {
  std::string text = tmux.Text();
  std::size_t at = text.find("[exit ");
  if (at == std::string::npos) return 0;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

class TmuxTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }
  std::vector<std::string> Environment() const {
    return {"QELDRIVES=C=" + machine.root(), "QELSCREEN=" + machine.Host("screen.txt"),
            "LANG=C.UTF-8"};
  }
  ScreenDump Dump() const {
    auto dump = ScreenDump::Parse(machine.ReadFile("screen.txt"));
    EXPECT_TRUE(dump) << "no QELSCREEN dump";
    return dump.value_or(ScreenDump{});
  }
  qeltest::TempMachine machine;
};

// The status screen while it is drawn, keys read from the terminal, the
// terminal handed to a child and taken back, and the screen left behind
// after a fatal end.
TEST_P(TmuxTest, DrawsTheStatusScreenWhereTheDumpSays) {
  TmuxSession tmux(AsFromAShell({STATUS_PROBE}), Environment(), machine.root(), GetParam());
  ASSERT_TRUE(tmux.WaitForText("ready")) << tmux.Text();
  tmux.SendKeys("Up");
  tmux.SendKeys("c", true);
  ASSERT_TRUE(tmux.WaitForText("key 63 2E")) << tmux.Text();
  EXPECT_NE(tmux.Text().find("key 00 48"), std::string::npos) << tmux.Text();
  EXPECT_EQ(tmux.Text().find("a child"), std::string::npos) << "the child's screen stays behind";
  auto live = tmux.Capture();
  tmux.SendKeys("Escape");
  ASSERT_TRUE(tmux.WaitForText("[exit 255]")) << tmux.Text();
  ScreenDump dump = Dump();
  ASSERT_EQ(dump.rows, 25);
  EXPECT_EQ(dump.Text(19, 1, 11), "Probe ended");
  ExpectShown(live, dump, 1, 18, "while drawn");
  ExpectShown(live, dump, 20, 21, "while drawn");
  // Row 19 had the marker the message then covered: white on grey, the
  // colour pair a terminal of 8 colours counts last.
  for (int column = 1; column <= 5; ++column) {
    EXPECT_EQ(live[18][column - 1].ch, U"ready"[column - 1]);
    EXPECT_EQ(live[18][column - 1].attr, 0x7F);
  }
  // Left in the terminal: the child's line first, then the status screen,
  // the message and the keys on rows 20 and 21, the prompt below them.
  EXPECT_EQ(tmux.Text().find("a child on the whole screen"), 0u) << tmux.Text();
  ExpectShown(tmux.Capture(), dump, 1, 21, "after the end", 1);
  EXPECT_EQ(PromptRow(tmux), 23);
}

// QEL itself: the status screen and its stop at the first step stay in the
// terminal after it ends, cell for cell as its dump has them: the message,
// the rows under it that say where QEL looked, then the closing line that
// says what to run next, just above the prompt.
TEST_P(TmuxTest, QelLeavesItsScreenInTheTerminal) {
  TmuxSession tmux(AsFromAShell({qeltest::ProgramPath("QEL"), "myprod"}), Environment(),
                   machine.root(), GetParam(), 80, 40);
  ASSERT_TRUE(tmux.WaitForText("[exit 255]")) << tmux.Text();
  ScreenDump dump = Dump();
  ASSERT_EQ(dump.rows, 40);
  EXPECT_EQ(dump.Text(8, 42, 4), "Busy");
  EXPECT_EQ(dump.Text(19, 1, 17), "QEL.INI not found");
  EXPECT_EQ(dump.Text(20, 1, 11), "Run QELCFG ");
  int last = dump.rows;
  while (last > 20 && dump.Text(last, 1).find_first_not_of(' ') == std::string::npos) --last;
  ExpectShown(tmux.Capture(), dump, 1, last, "after the end");
  std::vector<std::string> rows;
  std::string text = tmux.Text();
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    rows.push_back(text.substr(at, end - at));
  ASSERT_GT(static_cast<int>(rows.size()), last);
  EXPECT_EQ(rows[static_cast<std::size_t>(last)],
            "QEL: nothing was touched; run QEL MYPROD again once that is put right.");
  EXPECT_EQ(PromptRow(tmux), last + 2);
}

// The runner on a real terminal: an archiver's output scrolls in the window
// while rows 1 to 18 stay, the keys typed reach it, and the screen comes
// back; the main program gets the whole terminal and gives it back.
TEST_P(TmuxTest, TheArchiverScrollsInTheWindowAndTheMainProgramGetsTheTerminal) {
  machine.MakeFolder("SWAP");
  TmuxSession tmux(AsFromAShell({qeltest::ProgramPath("runner_probe"), "swapdir=C:\\SWAP\\", "run",
                                 "Z:\\CHSCRIPT.EXE", "lines:30 read lines:2 sleep:300", "swap",
                                 "Z:\\CHSCRIPT.EXE text:whole-screen\\n read"}),
                   Environment(), machine.root(), GetParam());
  ASSERT_TRUE(tmux.WaitForText("line 30")) << tmux.Text();
  auto during = tmux.Capture();
  for (int row = 19; row <= 24; ++row) {
    std::string expected = "line " + std::to_string(row + 6);
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(during[row - 1][i].ch, static_cast<char32_t>(expected[i])) << "row " << row;
  }
  tmux.SendKeys("typed words", true);
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitForText("read [typed words]")) << tmux.Text();
  ASSERT_TRUE(tmux.WaitForText("whole-screen")) << tmux.Text();
  EXPECT_EQ(tmux.Text().find("Calling product"), std::string::npos) << "the user's own screen";
  tmux.SendKeys("more", true);
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitForText("[exit 0]")) << tmux.Text();
  ScreenDump dump = Dump();
  ASSERT_EQ(dump.rows, 25);
  ExpectShown(during, dump, 1, 18, "while the archiver ran");
  EXPECT_EQ(dump.Text(20, 1, 6), "found ") << "the window's output is gone";
  EXPECT_NE(tmux.Text().find("read [more]"), std::string::npos) << tmux.Text();
}

// An 8-colour terminal shows bright colours as bold, a 256-colour one as
// colours of their own.
INSTANTIATE_TEST_SUITE_P(Terminals, TmuxTest, ::testing::Values("screen", "tmux-256color"));

}  // namespace
