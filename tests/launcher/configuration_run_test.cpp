// QEL run as a user runs it, stopping in the configuration step and in the
// free-space check: the message at row 19, the status words left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/testkit/run_program.h"
#include "tests/testkit/temp_machine.h"

namespace qeltest {
namespace {

constexpr int kMessageRow = 19;
constexpr int kStatusColumn = 42;
constexpr int kParsingRow = 8;
constexpr int kSpaceRow = 9;

class ConfigurationRunTest : public testing::Test {
 protected:
  void SetUp() override {
    machine_.WriteFile("TOOLS/PKZIP.EXE", "");
    machine_.WriteFile("TOOLS/PKUNZIP.EXE", "");
    machine_.MakeFolder("PROD");
  }
  RunResult Run(const std::string& drives = "C=%ROOT%") {
    return RunProgram(machine_, {.program = "QEL",
                                 .arguments = {"editor", "file.txt"},
                                 .drives = drives,
                                 .environment = {"PATH=%ROOT%/TOOLS"}});
  }
  TempMachine machine_;
};

TEST_F(ConfigurationRunTest, AnUnusableSettingStopsWithBusyLeftOnItsLine) {
  machine_.WriteFile("QEL.INI",
                     "[Common]\r\nUseArchiver=zip\r\n[EDITOR-Common]\r\n"
                     "ProductDirectory=C:\\PROD\r\nProductMainProgram=GO.BAT\r\n");
  RunResult run = Run();
  EXPECT_EQ(run.exitStatus, 255);
  ASSERT_TRUE(run.screen);
  const std::string message = "UseArchiver [Common] not ZIP,LZH,SQZ,HYP or ARJ";
  EXPECT_EQ(run.screen->Text(kMessageRow, 1, static_cast<int>(message.size())), message);
  EXPECT_EQ(run.screen->Attr(kMessageRow, 1), 0x0C);
  EXPECT_EQ(run.screen->Text(kParsingRow, kStatusColumn, 5), "Busy ");
  EXPECT_EQ(run.screen->Attr(kParsingRow, kStatusColumn), 0x8D);
  EXPECT_EQ(run.screen->Text(kSpaceRow, kStatusColumn, 4), "    ");
}

TEST_F(ConfigurationRunTest, AProductTooLargeForItsDriveStopsAfterTheWalk) {
  machine_.WriteFile(
      "QEL.INI", "[EDITOR-Common]\r\nProductDirectory=C:\\PROD\r\nProductMainProgram=GO.BAT\r\n");
  // One stored member of 5 bytes: it needs a whole cluster, and none is free.
  std::string zip("PK\x03\x04\x0a\x00\x00\x00\x00\x00\x00\x00\x21\x00", 14);
  zip += std::string("\x00\x00\x00\x00", 4);  // CRC, not checked by the walk
  zip += std::string("\x05\x00\x00\x00\x05\x00\x00\x00\x05\x00\x00\x00", 12);
  zip += "A.TXThello";
  zip += std::string("PK\x05\x06", 4) + std::string(18, '\0');
  machine_.WriteFile("PROD/EDITOR.ZIP", zip);
  RunResult run = Run("C=%ROOT%,free=0");
  EXPECT_EQ(run.exitStatus, 255);
  ASSERT_TRUE(run.screen);
  EXPECT_EQ(run.screen->Text(kParsingRow, kStatusColumn, 4), "Done");
  EXPECT_EQ(run.screen->Text(kSpaceRow, kStatusColumn, 4), "Done");
  EXPECT_EQ(run.screen->Attr(kSpaceRow, kStatusColumn), 0x0B);
  EXPECT_EQ(run.screen->Text(kMessageRow, 1, 46), "Not enough space on target drive to hold files");
}

// A FIFO, or a link to /dev/zero, where QEL expects a file: it is refused at
// once, as a file that cannot be opened, and the run ends.
TEST(ConfigurationSpecialFilesTest, SpecialFilesInItsPlacesEndTheRunAtOnce) {
  const std::string ini =
      "[EDITOR-Common]\r\nProductDirectory=C:\\PROD\r\nProductMainProgram=GO.BAT\r\n";
  struct Case {
    const char* what;
    std::string ini;
    const char* special;  // where the FIFO or the link goes
    std::string message;
    const char* spaceWord;  // on the free-space line
  } cases[] = {
      {"QEL.INI", "", "QEL.INI", "Unable to open QEL.INI file", "    "},
      {"an archiver", ini + "[Common]\r\nPKZIPPath=C:\\T\\F.EXE\r\n", "T/F.EXE",
       "PKZIPPath, program not found", "    "},
      {"the archive", ini, "PROD/EDITOR.ZIP", "", "N/A "},
  };
  for (const Case& c : cases) {
    for (bool fifo : {true, false}) {
      TempMachine machine;
      machine.WriteFile("TOOLS/PKZIP.EXE", "");
      machine.WriteFile("TOOLS/PKUNZIP.EXE", "");
      machine.MakeFolder("PROD");
      machine.MakeFolder("T");
      if (!c.ini.empty()) machine.WriteFile("QEL.INI", c.ini);
      std::string host = machine.Host(c.special);
      if (fifo) {
        ASSERT_EQ(mkfifo(host.c_str(), 0666), 0) << host;
      } else {
        std::filesystem::create_symlink("/dev/zero", host);
      }
      std::string what = std::string(c.what) + (fifo ? " a FIFO" : " a link to /dev/zero");
      RunResult run = RunProgram(machine, {.program = "QEL",
                                           .arguments = {"editor"},
                                           .environment = {"PATH=%ROOT%/TOOLS"},
                                           .timeoutSeconds = 1});
      EXPECT_FALSE(run.timedOut) << what;
      EXPECT_EQ(run.exitStatus, 255) << what;
      ASSERT_TRUE(run.screen) << what;
      if (!c.message.empty()) {
        EXPECT_EQ(run.screen->Text(kMessageRow, 1, static_cast<int>(c.message.size())), c.message)
            << what;
      }
      EXPECT_EQ(run.screen->Text(kSpaceRow, kStatusColumn, 4), c.spaceWord) << what;
    }
  }
}

}  // namespace
}  // namespace qeltest
