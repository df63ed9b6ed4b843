/*
 * Checks how raw parameters become a product name, a first-time flag and one line of text for the
 * main program. ParseCommandLine does the splitting and also records whether the name is
 * acceptable, while AsksForHelp looks through a parameter list separately. The cases pin the order
 * of the work: the name is judged before it is shortened to eight characters, and the joined line
 * is cut before its outer blanks are trimmed.
 */
#include "launcher/command_line.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(CommandLineTest, SplitsIntoProductFirstTimeAndParameters) {
  struct Case {
    std::vector<std::string> params;
    const char* product;
    bool firstTime;
    const char* mainParams;
  };
  // Trimming happens after joining: "\t a  " and "b\x01" join with one blank, then the tab, the
  // blank and the control character at the ends go, and the three inner blanks stay.
  const Case cases[] = {
      {{"/qelfirsttime", "MyProd", "a", "B"}, "MYPROD", true, "a B"},
      {{"VeryLongName"}, "VERYLONG", false, ""},
      {{"prod", "/QELFIRSTTIME"}, "PROD", true, ""},
      {{"/QELFIRSTTIME", "prod"}, "PROD", true, ""},
      {{"/QelFirstTime"}, "", true, ""},
      {{"ed", "File.Txt", "/QELFIRSTTIME", "-x"}, "ED", true, "File.Txt -x"},
      {{"ed", "/qelfirsttimeX"}, "ED", false, "/qelfirsttimeX"},
      {{"ed", "\t a  ", "b\x01"}, "ED", false, "a   b"},
      {{"\x82t\x82"}, "\x90T\x90", false, ""},  // accented letters upper-cased the DOS way
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.params);
    EXPECT_EQ(line.ProductName, c.product) << c.params[0];
    EXPECT_EQ(line.FirstTime, c.firstTime) << c.params[0];
    EXPECT_EQ(line.MainProgramParams, c.mainParams) << c.params[0];
  }
}

// A blank precedes each parameter: 1 + 200 + 1 + 100 is 302 characters, cut to 255, which leaves
// 53 of the y's.
TEST(CommandLineTest, CutsTheParametersAt255) {
  std::vector<std::string> params = {"ed", std::string(200, 'x'), std::string(100, 'y')};
  CommandLine line = ParseCommandLine(params);
  EXPECT_EQ(line.MainProgramParams.size(), 254u);  // the leading blank went in the cut
  EXPECT_EQ(line.MainProgramParams.view().substr(200), " " + std::string(53, 'y'));
}

TEST(CommandLineTest, AcceptsOnlyPlainFileNamesAsProducts) {
  for (const char* good : {"EDITOR", "MY_PROD", "A-1", "$$$", "VERYLONGNAME", "\x80X"})
    EXPECT_TRUE(IsValidProductName(good)) << good;
  for (const char* bad : {"A\\B", "A/B", "C:", "..", "P.Q", "*", "A?", "A B", "A|B", "A>B", "A+B",
                          "A;B", "A,B", "[A]", "A=B", "\"A\"", "A\x01"})
    EXPECT_FALSE(IsValidProductName(bad)) << bad;
  EXPECT_TRUE(ParseCommandLine({"/QELFIRSTTIME"}).productNameValid);
  EXPECT_FALSE(ParseCommandLine({"..\\..\\X"}).productNameValid);
  EXPECT_FALSE(ParseCommandLine({"GOODNAME.EXE"}).productNameValid);  // judged before the cut
}

TEST(CommandLineTest, HelpMayStandAnywhere) {
  EXPECT_TRUE(AsksForHelp({"myprod", "/?"}));
  EXPECT_TRUE(AsksForHelp({"?", "myprod"}));
  EXPECT_TRUE(AsksForHelp({"a", "-?", "b"}));
  EXPECT_FALSE(AsksForHelp({"myprod", "/??", "x?"}));
}

}  // namespace
}  // namespace qel
