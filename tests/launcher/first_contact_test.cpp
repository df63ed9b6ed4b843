// What a new user meets first: each stop's message stays as it is, and the
// rows under it say what QEL looked at and what to do, in the plain output
// (no terminal) and on a terminal alike.
#include <gtest/gtest.h>

#include <functional>

#include "tests/launcher/product_machine.h"
#include "tests/testkit/tmux_session.h"

namespace qeltest {
namespace {

// Blanks and line ends run together as one blank: the rows under the
// message are cut at blanks wherever they end.
std::string Flowed(const std::string& text) {
  std::string flowed;
  for (char c : text) {
    bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (blank && (flowed.empty() || flowed.back() == ' ')) continue;
    flowed += blank ? ' ' : c;
  }
  return flowed;
}

// The screen's rows from `first` on, as one text.
std::string RowsFrom(const ScreenDump& screen, int first) {
  std::string text;
  for (int row = first; row <= screen.rows; ++row) text += screen.Text(row, 1) + "\n";
  return text;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const std::string kHello =
    Lines({"[HELLO-Common]", "ProductDirectory=C:\\HELLO", "ProductMainProgram=HELLO.BAT"});

struct FirstContact {
  const char* what;
  std::function<void(ProductMachine&)> setUp;
  std::vector<std::string> arguments;
  std::string drives;  // QELDRIVES; %ROOT% the machine's folder
  const char* message;
  std::vector<std::string> says;  // each under the message; %ROOT% as above
  std::string folder = "WORK";    // where QEL starts, below the root
};

void Ini(ProductMachine& product, const std::string& text) {
  product.machine().WriteFile("WORK/QEL.INI", text);
}

const FirstContact kCases[] = {
    {"no QEL.INI anywhere",
     [](ProductMachine&) {},
     {"FOO"},
     "C=%ROOT%",
     "QEL.INI not found",
     {"Run QELCFG to make one here, or put QEL.INI in one of the folders looked in "
      "(QELDRIVES=C=%ROOT%): the current folder C:\\WORK (%ROOT%/WORK), QEL's own Z:\\ ("}},
    {"QELDRIVES not set",
     [](ProductMachine& p) {
       Ini(p, Lines({"[Common]", "TemporaryArchiveDir=C:\\QEL-TEST-NO-SUCH-FOLDER"}) + kHello);
     },
     {"HELLO"},
     "",
     "TemporaryArchiveDir directory not found",
     {"TemporaryArchiveDir is C:\\QEL-TEST-NO-SUCH-FOLDER (/QEL-TEST-NO-SUCH-FOLDER), which is "
      "no folder (QELDRIVES is not set, so C: is /): make it, set QELDRIVES,"}},
    {"a work folder the drive lacks",
     [](ProductMachine& p) {
       Ini(p, Lines({"[Common]", "SwapDirectory=C:\\SWAP"}) + kHello);
     },
     {"HELLO"},
     "C=%ROOT%",
     "SwapDirectory, directory not found",
     {"SwapDirectory is C:\\SWAP (%ROOT%/SWAP), which is no folder (QELDRIVES=C=%ROOT%)"}},
    {"a drive that is not mapped",
     [](ProductMachine& p) {
       Ini(p, Lines({"[Common]", "TemporaryArchiveDir=D:\\TEMP"}) + kHello);
     },
     {"HELLO"},
     "C=%ROOT%",
     "TemporaryArchiveDir directory not found",
     {"TemporaryArchiveDir is D:\\TEMP, and drive D: is not mapped (QELDRIVES=C=%ROOT%): map it"}},
    {"a product QEL.INI does not have",
     [](ProductMachine& p) { Ini(p, kHello); },
     {"FOO"},
     "C=%ROOT%",
     "ProductDirectory, no directory supplied",
     {"C:\\WORK\\QEL.INI (%ROOT%/WORK/QEL.INI) has no [FOO-Common]; its products: HELLO.",
      "Add the product with QELCFG FOO."}},
    {"a misspelled section",
     [](ProductMachine& p) {
       Ini(p, kHello + Lines({"[FOO-Comon]", "ProductDirectory=C:\\F"}));
     },
     {"FOO"},
     "C=%ROOT%",
     "ProductDirectory, no directory supplied",
     {"has no [FOO-Common] (line 4 has [FOO-Comon])"}},
    {"a product without its main program",
     [](ProductMachine& p) {
       p.machine().MakeFolder("HELLO");
       Ini(p, Lines({"[HELLO-Common]", "ProductDirectory=C:\\HELLO"}));
     },
     {"HELLO"},
     "C=%ROOT%",
     "ProductMainProgram, no programname supplied",
     {"[HELLO-Common] (line 1 of C:\\WORK\\QEL.INI (%ROOT%/WORK/QEL.INI)) has no "
      "ProductMainProgram=: add it, or run QELCFG HELLO."}},
    {"an archiver path that names no file",
     [](ProductMachine& p) {
       Ini(p, Lines({"[Common]", "PKZIPPath=C:\\BIN\\NOPE.EXE"}) + kHello);
     },
     {"HELLO"},
     "C=%ROOT%",
     "PKZIPPath, program not found",
     {"PKZIPPath names C:\\BIN\\NOPE.EXE (%ROOT%/BIN/NOPE.EXE), which is no file",
      "or remove it and QEL finds its own archiver."}},
    {"an invalid product name",
     [](ProductMachine&) {},
     {"A.B"},
     "C=%ROOT%",
     "Invalid product name",
     {"A product name is a DOS file name without extension"}},
    {"a drive too full to unpack",
     [](ProductMachine& p) { p.PackStandardProduct(); },
     {"EDITOR"},
     "C=%ROOT%,free=4k",
     "Not enough space on target drive to hold files",
     {"Drive C: (%ROOT%) has 4096 bytes free; EDITOR needs ",
      "(its files in whole clusters, and "
      "the backup copy). Free ",
      "or raise the drive's free= in QELDRIVES"},
     ""},
    {"a new archive too big for TemporaryArchiveDir",
     [](ProductMachine& p) {
       p.WriteIni({.temporaryDirectory = "D:\\TEMP"});
       // Bytes that do not pack smaller.
       std::string noise;
       for (uint32_t x = 1; noise.size() < 64 * 1024;)
         noise += static_cast<char>((x = x * 1103515245 + 12345) >> 24);
       p.PlaceProduct({{"BIG.DAT", {noise}}});
       p.WriteMainProgram("PROD/MAIN.EXE");
     },
     {"EDITOR", "/QELFIRSTTIME"},
     "C=%ROOT%;D=%ROOT%,free=8k",
     "Archiver failed, product files kept",
     {"The new archive did not fit in D:\\TEMP (%ROOT%/TEMP), which has ",
      "set TemporaryArchiveDir to a folder on a drive with more; then QEL EDITOR packs the "
      "product back."},
     ""},
};

void PrintTo(const FirstContact& c, std::ostream* out) { *out << c.what; }

class FirstContactTest : public ::testing::TestWithParam<FirstContact> {};

TEST_P(FirstContactTest, TheRowsUnderTheMessageSayWhatToDo) {
  const FirstContact& c = GetParam();
  ProductMachine product;
  TempMachine& machine = product.machine();
  machine.MakeFolder("WORK");
  c.setUp(product);
  std::string drives = machine.Expand(c.drives);

  RunResult piped = product.RunQel(
      c.arguments, {.drives = drives, .currentFolder = c.folder, .timeoutSeconds = 60});
  EXPECT_EQ(piped.exitStatus, 255) << piped.output;
  ASSERT_TRUE(piped.screen);
  EXPECT_EQ(piped.screen->Text(19, 1, static_cast<int>(std::string(c.message).size())), c.message);
  EXPECT_EQ(piped.screen->Attr(20, 1), 0x07);
  std::string under = Flowed(RowsFrom(*piped.screen, 20));
  std::string output = Flowed(piped.output);
  for (const std::string& line : c.says) {
    std::string said = machine.Expand(line);
    EXPECT_NE(under.find(said), std::string::npos) << said << "\nin\n" << under;
    EXPECT_NE(output.find(said), std::string::npos) << said << "\nin the plain output\n"
                                                    << piped.output;
  }

  if (!TmuxSession::Available()) return;
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  if (!drives.empty()) environment.push_back("QELDRIVES=" + drives);
  std::vector<std::string> program = {ProgramPath("QEL")};
  program.insert(program.end(), c.arguments.begin(), c.arguments.end());
  TmuxSession tmux(AsFromAShell(program), environment,
                   c.folder.empty() ? machine.root() : machine.Host(c.folder), "xterm-256color", 80,
                   40);
  ASSERT_TRUE(tmux.WaitForText("[exit 255]")) << tmux.Text();
  std::string shown = Flowed(tmux.Text());
  EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
  for (const std::string& line : c.says) {
    std::string said = machine.Expand(line);
    EXPECT_NE(shown.find(said), std::string::npos) << said << "\non the terminal\n" << tmux.Text();
  }
}

// A search too long for the rows under the message (a PATH of many
// folders) keeps what to do in view and ends its last row in "...": the
// plain output has it whole.
TEST(FirstContactCutTest, ALongSearchKeepsWhatToDoAndMarksTheCut) {
  ProductMachine product;
  TempMachine& machine = product.machine();
  machine.MakeFolder("WORK");
  std::string path;
  for (int i = 0; i < 12; ++i) {
    std::string folder = "A-FOLDER-OF-PROGRAMS-WITH-A-LONG-NAME-" + std::to_string(i);
    machine.MakeFolder(folder);
    if (i) path += ':';
    path += machine.Host(folder);
  }
  RunResult piped = product.RunQel(
      {"FOO"}, {.environment = {"PATH=" + path}, .currentFolder = "WORK", .timeoutSeconds = 60});
  EXPECT_EQ(piped.exitStatus, 255) << piped.output;
  ASSERT_TRUE(piped.screen);
  EXPECT_EQ(piped.screen->Text(20, 1, 27), "Run QELCFG to make one here");
  std::string last = piped.screen->Text(piped.screen->rows, 1);
  while (!last.empty() && last.back() == ' ') last.pop_back();
  EXPECT_TRUE(last.ends_with("...")) << RowsFrom(*piped.screen, 20);
  EXPECT_NE(Flowed(piped.output).find("C:\\A-FOLDER-OF-PROGRAMS-WITH-A-LONG-NAME-11\\)."),
            std::string::npos)
      << piped.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstContactTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FirstContact>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
}  // namespace qeltest
