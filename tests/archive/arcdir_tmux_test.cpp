// On a real terminal, a program that only writes lines leaves them there:
// ARCDIR's listings, an archiver's progress, the usage and version texts
// stay in the terminal after the program ends, with the shell's prompt
// below them.
#include <gtest/gtest.h>

#include "tests/archive/samples.h"
#include "tests/testkit/run_program.h"
#include "tests/testkit/tmux_session.h"

namespace qeltest {
namespace {

TEST(LineProgramsOnATerminalTest, WhatTheyWroteStaysInTheTerminal) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TempMachine machine;
  machine.WriteFile("A.ZIP", Zip({{"README.TXT", "hello", 8}, {"DATA.BIN", "bb"}}));
  machine.MakeFolder("WORK");
  machine.WriteFile("WORK/NOTE.TXT", "note");
  struct Case {
    std::vector<std::string> command;
    std::vector<std::string> shown;  // each must stay in the pane
  } cases[] = {
      {{ProgramPath("ARCDIR"), "/V", "C:\\A.ZIP"},
       {"Archive:  C:\\A.ZIP", "README.TXT", "DATA.BIN", "2 members"}},
      {{ProgramPath("ARCDIR"), "C:\\A.ZIP"}, {"format\t2", "README.TXT"}},
      {{ProgramPath("ARCDIR"), "--help"}, {"Usage: ARCDIR"}},
      {{ProgramPath("ARCDIR")}, {"Usage: ARCDIR"}},
      {{ProgramPath("PKZIP.EXE"), "C:\\NEW.ZIP", "C:\\WORK\\*.*"}, {"NOTE.TXT"}},
      {{ProgramPath("QEL"), "--version"}, {"QEL (QEL) "}},
  };
  for (const Case& c : cases) {
    TmuxSession tmux(AsFromAShell(c.command), {"QELDRIVES=C=" + machine.root(), "LANG=C.UTF-8"},
                     machine.root(), "xterm-256color");
    ASSERT_TRUE(tmux.WaitForText("[exit ")) << c.command[0] << "\n" << tmux.Text();
    std::string text = tmux.Text();
    for (const std::string& line : c.shown) {
      // tmux shows a TAB as blanks.
      std::string shown = line.substr(0, line.find('\t'));
      EXPECT_NE(text.find(shown), std::string::npos) << c.command.back() << ": " << line << "\n"
                                                     << text;
    }
  }
}

}  // namespace
}  // namespace qeltest
