// QELCFG on a real terminal, through tmux: the form is drawn in its
// colours, scrolls, answers the keys, shows the red bar of a failed check,
// and writes QEL.INI when it is accepted.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/editor/qelcfg_machine.h"
#include "tests/testkit/tmux_session.h"

namespace qeltest {
namespace {

// Row and column 1-based, as the program counts them.
const TerminalCell& At(const std::vector<std::vector<TerminalCell>>& cells, int row, int column) {
  return cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

std::string RowText(const TmuxSession& tmux, int row) {
  std::string text = tmux.Text();
  std::size_t at = 0;
  for (int n = 1; n < row && at != std::string::npos; ++n) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return "";
  return text.substr(at, text.find('\n', at) - at);
}

TEST(QelcfgTmuxTest, TheFormIsDrawnScrollsAndAnswersTheKeys) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  QelcfgMachine cfg;
  // As a shell runs it: the exit status shows on the line the prompt takes.
  std::vector<std::string> command = AsFromAShell({cfg.machine.Host("BIN/QELCFG")});
  TmuxSession tmux(
      command,
      {"QELDRIVES=C=" + cfg.machine.root(), "TEMP=" + cfg.machine.Host("TMP"), "LANG=C.UTF-8"},
      cfg.machine.Host("WORK"), "tmux-256color");
  ASSERT_TRUE(tmux.WaitForText("Default archiver to use")) << tmux.Text();
  auto cells = tmux.Capture();
  EXPECT_EQ(RowText(tmux, 5).substr(0, 41), "Default archiver to use            : ZIP");
  EXPECT_EQ(At(cells, 5, 1).attr, 0x17);
  EXPECT_EQ(At(cells, 5, 38).attr, 0x31) << "the cursor's field";
  EXPECT_EQ(At(cells, 6, 38).attr, 0x1E);
  EXPECT_EQ(At(cells, 5, 37).attr, 0x1E) << "the form's own cells";
  EXPECT_NE(RowText(tmux, 25).find("F10/Esc Save and end"), std::string::npos);

  tmux.SendKeys("C-PgDn");
  ASSERT_TRUE(tmux.WaitForText("Use XMS for swapping by default")) << tmux.Text();
  EXPECT_EQ(RowText(tmux, 23).substr(0, 37), "Use XMS for swapping by default    : ");
  EXPECT_EQ(RowText(tmux, 5).substr(0, 15), "Path to SQZ.EXE") << "scrolled by nine rows";
  EXPECT_EQ(At(tmux.Capture(), 23, 38).attr, 0x31);

  tmux.SendKeys("Down");  // round to the first field, at the top again
  ASSERT_TRUE(tmux.WaitForText("Include sub-dir by default")) << tmux.Text();
  tmux.SendKeys("zoo", true);
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Only ZIP,LZH,SQZ,HYP or ARJ allowed !")) << tmux.Text();
  EXPECT_EQ(At(tmux.Capture(), 24, 5).attr, 0x4F);
  EXPECT_EQ(RowText(tmux, 5).substr(37, 3), "ZOO");
  // Keys typed while the beep sounds are dropped: the bar waits for a
  // fresh one.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  tmux.SendKeys("x", true);
  for (int i = 0; i < 100 && tmux.Text().find("Only ZIP") != std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  tmux.SendKeys("arj", true);
  ASSERT_TRUE(tmux.WaitForText(": ARJ")) << tmux.Text();
  EXPECT_EQ(tmux.Text().find("Only ZIP"), std::string::npos) << "the bar is gone";
  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitForText("[exit 0]")) << tmux.Text();
  EXPECT_NE(tmux.Text().find("QEL.INI created/updated !"), std::string::npos);
  EXPECT_NE(cfg.Ini().find("UseArchiver=ARJ\r\n"), std::string::npos) << cfg.Ini();
}

TEST(QelcfgTmuxTest, APasteLongerThanTheTypeAheadBufferArrivesWhole) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  QelcfgMachine cfg;
  std::vector<std::string> command = AsFromAShell({cfg.machine.Host("BIN/QELCFG")});
  TmuxSession tmux(
      command,
      {"QELDRIVES=C=" + cfg.machine.root(), "TEMP=" + cfg.machine.Host("TMP"), "LANG=C.UTF-8"},
      cfg.machine.Host("WORK"), "tmux-256color");
  ASSERT_TRUE(tmux.WaitForText("Default archiver to use")) << tmux.Text();
  tmux.SendKeys("Down");
  tmux.SendKeys("Down");
  // Forty characters at once, as a terminal delivers a paste.
  const std::string pasted = "C:\\TMP\\A\\..\\B\\..\\C\\..\\D\\..\\E\\..\\..\\TMP";
  tmux.SendKeys(pasted, true);
  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitForText("[exit 0]")) << tmux.Text();
  EXPECT_NE(cfg.Ini().find("TemporaryArchiveDir=" + pasted), std::string::npos) << cfg.Ini();
}

// The smallest terminal QELCFG takes: the legend shares the last row with
// the bar of a failed check, and Alt-X comes as the terminal sends it.
TEST(QelcfgTmuxTest, At80By24TheLegendIsOnTheLastRowAndAltXLeaves) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  QelcfgMachine cfg;
  const std::string ini = "[Common]\r\nUseArchiver=ARJ\r\n";
  cfg.WriteIni(ini);
  std::vector<std::string> command = AsFromAShell({cfg.machine.Host("BIN/QELCFG")});
  TmuxSession tmux(command, {"QELDRIVES=C=" + cfg.machine.root(), "LANG=C.UTF-8"},
                   cfg.machine.Host("WORK"), "tmux-256color", 80, 24);
  ASSERT_TRUE(tmux.WaitForText("Alt-X Quit")) << tmux.Text();
  EXPECT_EQ(RowText(tmux, 24),
            " Enter/\u2191\u2193 Field  PgUp/PgDn Page  Ins:Insert     F10/Esc Save and end  Alt-X "
            "Quit");
  EXPECT_EQ(At(tmux.Capture(), 24, 1).attr, 0x30);
  tmux.SendKeys("IC");  // Insert
  ASSERT_TRUE(tmux.WaitForText("Ins:Overwrite")) << tmux.Text();
  tmux.SendKeys("zoo", true);
  tmux.SendKeys("Enter");
  ASSERT_TRUE(tmux.WaitForText("Only ZIP,LZH,SQZ,HYP or ARJ allowed !")) << tmux.Text();
  EXPECT_EQ(RowText(tmux, 24).find("Alt-X"), std::string::npos) << "the bar has the row";
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  tmux.SendKeys("x", true);
  ASSERT_TRUE(tmux.WaitForText("Ins:Overwrite")) << "the legend is back: " << tmux.Text();
  tmux.SendKeys("M-x");
  ASSERT_TRUE(tmux.WaitForText("[exit 0]")) << tmux.Text();
  EXPECT_NE(tmux.Text().find("Left without saving, QEL.INI not changed !"), std::string::npos);
  EXPECT_EQ(cfg.Ini(), ini);
}

// A terminal that cannot place the cursor (TERM=dumb) or one terminfo does
// not know: the form is shown as lines, a row again when it changes, and
// the keys typed work.
class QelcfgLineTerminalTest : public ::testing::TestWithParam<const char*> {};

TEST_P(QelcfgLineTerminalTest, TheFormIsShownAsLinesAndTakesTheKeys) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  QelcfgMachine cfg;
  std::vector<std::string> command = AsFromAShell({cfg.machine.Host("BIN/QELCFG")});
  TmuxSession tmux(
      command,
      {"QELDRIVES=C=" + cfg.machine.root(), "TEMP=" + cfg.machine.Host("TMP"), "LANG=C.UTF-8"},
      cfg.machine.Host("WORK"), GetParam(), 80, 60);
  ASSERT_TRUE(tmux.WaitForText("F10/Esc Save and end")) << tmux.Text();
  EXPECT_NE(tmux.Text().find("Default archiver to use            : ZIP"), std::string::npos)
      << tmux.Text();
  EXPECT_EQ(tmux.Text().find("\x1b"), std::string::npos);
  tmux.SendKeys("ARJ", true);
  ASSERT_TRUE(tmux.WaitForText("Default archiver to use            : ARJ")) << tmux.Text();
  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitForText("[exit 0]")) << tmux.Text();
  EXPECT_NE(tmux.Text().find("QEL.INI created/updated !"), std::string::npos) << tmux.Text();
  EXPECT_NE(cfg.Ini().find("UseArchiver=ARJ\r\n"), std::string::npos) << cfg.Ini();
}

INSTANTIATE_TEST_SUITE_P(Terminals, QelcfgLineTerminalTest, ::testing::Values("dumb", "xyzzy"));

}  // namespace
}  // namespace qeltest
