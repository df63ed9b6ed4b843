// QEL as a user runs it, without a terminal, judged by its QELSCREEN dump.
#include <gtest/gtest.h>

#include "platform/program_info.h"
#include "tests/testkit/run_program.h"

namespace {

using qeltest::RunProgram;
using qeltest::RunResult;
using qeltest::ScreenDump;

// Runs QEL on a temporary machine and compares its exit status, its output and chosen screen
// cells, text and colour, with fixed values. Run stores the newest dump in screen, and
// ExpectStatusScreen and the tests read it from there, so a run has to come before any look at the
// screen. The runs that must draw nothing go straight to RunProgram, because Run counts a missing
// dump as a failure.
class QelRunTest : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {}) {
    RunResult result = RunProgram(machine, "QEL", arguments, environment);
    EXPECT_TRUE(result.screen) << "no QELSCREEN dump";
    // Without a dump the test goes on, and screen keeps what the run before left, or its empty
    // start value.
    if (result.screen) screen = *result.screen;
    return result;
  }

  // The status screen is up: both frames and the labels.
  void ExpectStatusScreen() const {
    // Row, column and a length in cells, not bytes: these two frame characters take six bytes in
    // UTF-8.
    EXPECT_EQ(screen.Text(1, 1, 2), "\u2552\u2550");
    EXPECT_EQ(screen.Text(18, 79, 2), "\u2550\u255b");
    EXPECT_EQ(screen.Text(2, 12, 15), "QEL  V 15.50   ");
    EXPECT_EQ(screen.Text(17, 3, 39), "Delete of remaining sub-directories  : ");
  }

  qeltest::TempMachine machine;
  ScreenDump screen;
};

TEST_F(QelRunTest, WithoutParametersShowsTheLongUsage) {
  RunResult result = Run({});
  EXPECT_EQ(result.exitStatus, 255);
  ExpectStatusScreen();
  const std::string usage = "Format : QEL [productname] {/QELFIRSTTIME} {param} {param}..{param}";
  const std::string firstTime =
      "         /QELFIRSTTIME means that the product-archive is new       ";
  // Without a length the text runs to the end of the row, so the 67 characters of the usage need
  // 13 blanks to match all 80 columns.
  EXPECT_EQ(screen.Text(19, 1), usage + std::string(80 - usage.size(), ' '));
  EXPECT_EQ(screen.Text(21, 1), firstTime + std::string(80 - firstTime.size(), ' '));
  EXPECT_EQ(screen.Attr(19, 1), 0x0F);
  // Nine blanks, 51 characters of text and seven blanks make 67, so column 68 is the first with
  // the ordinary colour.
  EXPECT_EQ(screen.Attr(21, 67), 0x0F);  // the trailing blanks are part of the text
  EXPECT_EQ(screen.Attr(21, 68), 0x07);
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_EQ(screen.cursorRow, 22);
  EXPECT_EQ(screen.Text(6, 42, 8), "        ");  // nothing parsed
}

TEST_F(QelRunTest, AHelpParameterAnywhereShowsTheShortUsageOverTheBanner) {
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"myprod", "/?"}, {"-?"}, {"?", "/QELFIRSTTIME"}}) {
    RunResult result = Run(arguments);
    EXPECT_EQ(result.exitStatus, 255) << arguments[0];
    // Five frame cells come first, so the usage starts in column 6; its 51 characters end in
    // column 56 and the frame goes on in 57. The two colours checked below lie on either side of
    // that start.
    EXPECT_EQ(screen.Text(1, 1, 57),
              "\u2552\u2550\u2550\u2550\u2550Format : QEL [productname] {param} {param}..{param}"
              "\u2550")
        << arguments[0];
    EXPECT_EQ(screen.Attr(1, 6), 0x0F);
    EXPECT_EQ(screen.Attr(1, 5), 0x03);
    EXPECT_EQ(screen.cursorColumn, 1);
    EXPECT_EQ(screen.cursorRow, 8);
    EXPECT_EQ(screen.Text(6, 42, 6), "      ") << "the product is not taken";
  }
}

// --help and --version answer on standard output before QEL starts as a DOS
// program, where the product name would stand; after a product name they
// are the main program's parameters.
TEST_F(QelRunTest, HelpAndVersionStandWhereTheProductNameWould) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"--help"}, "Usage: QEL product [/QELFIRSTTIME] [parameters...]\n"},
      {{"/qelfirsttime", "--HELP"}, "Usage: QEL product [/QELFIRSTTIME] [parameters...]\n"},
      {{"--version"}, "QEL (QEL) " + std::string(dos::ProjectVersion()) + "\n"}};
  // The second case shows that the switch does not use up the product's place and that the case of
  // the letters does not matter.
  for (const Case& c : cases) {
    RunResult result = RunProgram(machine, "QEL", c.arguments);
    EXPECT_EQ(result.exitStatus, 0) << c.arguments.back();
    // Only the start is compared, so more text may follow.
    EXPECT_EQ(result.output.substr(0, c.output.size()), c.output) << c.arguments.back();
    EXPECT_FALSE(result.screen) << "no screen was drawn";
  }
  RunResult product = Run({"myprod", "--help"});
  // An answered --help would end with 0; 255 and the product on row 6 show that QEL went on to a
  // real run.
  EXPECT_EQ(product.exitStatus, 255);
  EXPECT_EQ(screen.Text(6, 42, 6), "MYPROD");
}

TEST_F(QelRunTest, AStepThatStopsLeavesBusyOnItsLine) {
  RunResult result = Run({"myprod", "/qelfirsttime", "File.Txt"});
  EXPECT_EQ(result.exitStatus, 255);
  ExpectStatusScreen();
  EXPECT_EQ(screen.Text(6, 42, 7), "MYPROD ");
  EXPECT_EQ(screen.Attr(6, 42), 0x0F);
  // Row 8 is the line for parsing QEL.INI, where this run stops.
  EXPECT_EQ(screen.Text(8, 42, 5), "Busy ");
  EXPECT_EQ(screen.Attr(8, 42), 0x8D);
  // Some message must stand here, whatever its words; the cursor then waits on the row below it.
  EXPECT_NE(screen.Text(19, 1, 3), "   ");
  EXPECT_EQ(screen.Attr(19, 1), 0x0C);
  EXPECT_EQ(screen.cursorRow, 20);
  EXPECT_EQ(screen.cursorColumn, 1);
  // No terminal: the final screen is the log on standard output.
  EXPECT_NE(result.output.find("\u2502 Calling product                      : MYPROD"),
            std::string::npos);
  EXPECT_NE(result.output.find("\u2502 Parsing QEL.INI                      : Busy"),
            std::string::npos);
}

TEST_F(QelRunTest, AProductNameThatIsNoPlainFileNameStopsBeforeAnyStep) {
  // Separators, a drive colon, a dot, wildcards, a blank and a bar: one of these is enough to
  // refuse the name.
  for (const char* name : {"..\\..\\ETC", "A/B", "C:X", "PROD.ZIP", "*", "P?", "A B", "A|B"}) {
    RunResult result = Run({name, "param"});
    EXPECT_EQ(result.exitStatus, 255) << name;
    EXPECT_EQ(screen.Text(19, 1, 21), "Invalid product name ") << name;
    EXPECT_EQ(screen.Attr(19, 1), 0x0C) << name;
    // Row 8 would say Busy had the first step begun.
    EXPECT_EQ(screen.Text(8, 42, 4), "    ") << name;
  }
}

TEST_F(QelRunTest, AHeapTooSmallForTheScreenCopyStillRuns) {
  // A copy of 80 by 25 cells, two bytes each, takes 4000 bytes, more than 2 KB can hold; the run
  // must still reach the same stop at row 8.
  RunResult result = Run({"myprod"}, {"QELHEAP=2k"});
  EXPECT_EQ(result.exitStatus, 255);
  ExpectStatusScreen();
  EXPECT_EQ(screen.Text(6, 42, 6), "MYPROD");
  EXPECT_EQ(screen.Text(8, 42, 4), "Busy");
}

}  // namespace
