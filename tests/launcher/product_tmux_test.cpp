// A whole run on a real terminal: the archiver's lines in the window below
// the status screen, the main program on the whole screen and its last
// screen kept while QEL waits for a key, then the status screen back with
// every step done, left in the terminal when QEL ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/launcher/product_machine.h"
#include "tests/testkit/tmux_session.h"

namespace qeltest {
namespace {

std::string Row(const std::vector<std::vector<TerminalCell>>& cells, int row) {
  std::string text;
  for (const TerminalCell& cell : cells.at(row - 1))
    text += cell.ch < 128 ? static_cast<char>(cell.ch) : '#';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(ProductTmuxTest, AWholeRunOnATerminal) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  ProductMachine product;
  product.WriteIni({.waitAfterExecute = true});
  product.PlaceProduct(ProductMachine::StandardProduct());
  product.WriteMainProgram("PROD/MAIN.EXE", "echo 'THE MAIN PROGRAM, ON THE WHOLE SCREEN'");
  ASSERT_EQ(product.RunQel({"EDITOR", "/QELFIRSTTIME"}).exitStatus, 0);
  // The unpacking archiver waits for a line, so that its window can be seen.
  product.WriteArchiver("PKUNZIP.EXE", "\"$REAL\" \"$@\"; echo 'unpacked, Enter goes on'; read x");
  product.WriteIni({.waitAfterExecute = true, .more = {"PKUNZIPPath=C:\\BIN\\PKUNZIP.EXE"}});

  TempMachine& machine = product.machine();
  TmuxSession tmux(AsFromAShell({ProgramPath("QEL"), "EDITOR"}),
                   {"QELDRIVES=C=" + machine.root(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"},
                   machine.root(), "xterm-256color");

  ASSERT_TRUE(tmux.WaitForText("Enter goes on")) << tmux.Text();
  auto unpacking = tmux.Capture();
  EXPECT_EQ(Row(unpacking, 10).substr(2, 43), "Decompress of product archive        : Busy");
  // The window scrolls below the status screen, which stays as it was.
  int lineRow = 0;
  for (int row = 1; row <= 25; ++row)
    if (Row(unpacking, row).find("Extracting: SUB\\DEEP\\NOTES.TXT") != std::string::npos)
      lineRow = row;
  EXPECT_GE(lineRow, 19) << tmux.Text();
  EXPECT_EQ(Row(unpacking, 18).substr(0, 1), "#");  // the frame's bottom line
  tmux.SendKeys("Enter");

  ASSERT_TRUE(tmux.WaitForText("THE MAIN PROGRAM, ON THE WHOLE SCREEN")) << tmux.Text();
  EXPECT_EQ(tmux.Text().find("Decompress of product archive"), std::string::npos)
      << "the main program has the whole screen, and keeps it until a key:\n"
      << tmux.Text();
  tmux.SendKeys("x", true);

  ASSERT_TRUE(tmux.WaitForText("[exit 0]")) << tmux.Text();
  std::string left = tmux.Text();
  for (const char* line : {"Decompress of product archive        : Done (errorlevel 0)",
                           "Backup/Delete product archive        : Backup & Delete",
                           "Execute of main program              : Done (errorlevel 0)",
                           "Compressing to product archive       : Unchanged",
                           "Delete of remaining files            : Done",
                           "Delete of remaining sub-directories  : Done"})
    EXPECT_NE(left.find(line), std::string::npos) << line << "\n" << left;
  EXPECT_TRUE(product.FilesIn("PROD").empty());
}

// The user's shell keeps its terminal when QEL is killed while the main
// program has it: once the main program ends (it lives on, holding the
// run), a command typed at the prompt runs.
TEST(ProductTmuxTest, AKilledQelLeavesTheShellItsTerminal) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  ProductMachine product;
  TempMachine& machine = product.machine();
  product.WriteIni({.mainProgram = "C:\\PROD\\MAIN.BAT"});
  std::string root = machine.root();
  machine.WriteFile("PROD/MAIN.BAT", "touch '" + root + "/STARTED'\nwhile [ ! -f '" + root +
                                         "/GO' ]; do sleep 0.05; done\ntouch '" + root +
                                         "/ENDED'\n");
  TmuxSession tmux(
      {"/bin/bash", "--norc", "--noprofile", "-i"},
      {"QELDRIVES=C=" + root, "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "PS1=$ ", "HOME=" + root}, root,
      "xterm-256color");
  ASSERT_TRUE(tmux.WaitForText("$")) << tmux.Text();
  // The shell's job is QEL itself, whose process id it leaves behind.
  tmux.SendKeys("sh -c 'echo $$ > QEL.PID; exec \"$0\" EDITOR /QELFIRSTTIME' " + ProgramPath("QEL"),
                true);
  tmux.SendKeys("Enter");
  auto appears = [&](const char* name) {
    for (int i = 0; i < 400 && !machine.Exists(name); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return machine.Exists(name);
  };
  ASSERT_TRUE(appears("STARTED")) << tmux.Text();
  pid_t qel = std::atoi(machine.ReadFile("QEL.PID").c_str());
  ASSERT_GT(qel, 0);
  kill(qel, SIGKILL);
  machine.WriteFile("GO", "");
  ASSERT_TRUE(appears("ENDED")) << tmux.Text();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  tmux.SendKeys("echo alive-$((6*7))", true);
  tmux.SendKeys("Enter");
  EXPECT_TRUE(tmux.WaitForText("alive-42")) << "the shell lost its terminal:\n" << tmux.Text();
}

// On a terminal that cannot place the cursor, QEL still reads keys: the
// wait after the main program waits, and the status screen follows as lines.
class LineTerminalTest : public ::testing::TestWithParam<const char*> {};

TEST_P(LineTerminalTest, TheWaitAfterTheMainProgramTakesAKey) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  ProductMachine product;
  product.WriteIni({.waitAfterExecute = true});
  product.PlaceProduct(ProductMachine::StandardProduct());
  product.WriteMainProgram("PROD/MAIN.EXE", "echo 'Press a key to go back to QEL.'");
  TempMachine& machine = product.machine();
  TmuxSession tmux(AsFromAShell({ProgramPath("QEL"), "EDITOR", "/QELFIRSTTIME"}),
                   {"QELDRIVES=C=" + machine.root(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8"},
                   machine.root(), GetParam(), 80, 60);
  ASSERT_TRUE(tmux.WaitForText("Press a key to go back to QEL.")) << tmux.Text();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(tmux.Text().find("[exit"), std::string::npos) << "QEL did not wait:\n" << tmux.Text();
  EXPECT_EQ(tmux.Text().find("Calling product"), std::string::npos)
      << "the main program's lines stay in view while QEL waits\n"
      << tmux.Text();
  tmux.SendKeys("x", true);
  ASSERT_TRUE(tmux.WaitForText("[exit 0]")) << tmux.Text();
  EXPECT_NE(tmux.Text().find("Compressing to product archive       : Done (errorlevel 0)"),
            std::string::npos)
      << tmux.Text();
  EXPECT_TRUE(product.FilesIn("PROD").empty());
}

INSTANTIATE_TEST_SUITE_P(Terminals, LineTerminalTest, ::testing::Values("dumb", "xyzzy"));

}  // namespace
}  // namespace qeltest
