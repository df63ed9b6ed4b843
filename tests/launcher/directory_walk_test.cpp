// The directory walk: depth first, bottom-up exits, never above where it
// started, and what it does with trees deeper than its 32 levels, with
// directories it cannot enter and with names DOS would read as paths.
#include "launcher/directory_walk.h"

#include <gtest/gtest.h>

#include "platform/paths.h"
#include "tests/launcher/step_machine.h"

namespace qel {
namespace {

using qeltest::StepFiles;
using qeltest::TempMachine;

struct WalkLog {
  std::vector<std::string> entries;  // directory + "|" + name
  std::vector<std::string> exits;
};

WalkLog Walk(dos::DosAttr attrs = kEveryEntry) {
  WalkLog log;
  WalkDirectoryTree({attrs,
                     [&log](std::string_view directory, const dos::FoundFile& entry) {
                       log.entries.push_back(std::string(directory) + "|" + entry.name);
                     },
                     [&log](std::string_view directory) { log.exits.emplace_back(directory); }});
  return log;
}

class DirectoryWalkTest : public testing::Test {
 protected:
  void SetUp() override {
    machine.WriteFile("PROD/A.TXT", "a");
    machine.WriteFile("PROD/SUB1/B.TXT", "b");
    machine.WriteFile("PROD/SUB1/DEEP/C.TXT", "c");
    machine.WriteFile("PROD/SUB2/D.TXT", "d");
    machine.WriteFile("OUTSIDE.TXT", "o");
    ASSERT_TRUE(dos::SetCurrentDirectoryAndDrive("C:\\PROD"));
  }
  TempMachine machine{qeltest::StepMachineOptions()};
};

TEST_F(DirectoryWalkTest, VisitsEveryFileAndLeavesEachDirectoryAfterItsChildren) {
  WalkLog log = Walk();
  EXPECT_EQ(log.entries,
            (std::vector<std::string>{"C:\\PROD|A.TXT", "C:\\PROD\\SUB1|B.TXT",
                                      "C:\\PROD\\SUB1\\DEEP|C.TXT", "C:\\PROD\\SUB2|D.TXT"}));
  EXPECT_EQ(log.exits,
            (std::vector<std::string>{"C:\\PROD\\SUB1\\DEEP", "C:\\PROD\\SUB1", "C:\\PROD\\SUB2"}));
  EXPECT_EQ(dos::CurrentDirectoryText(), "C:\\PROD");
}

TEST_F(DirectoryWalkTest, OnlyTheCurrentDirectoryWhenAskedSo) {
  std::vector<std::string> names;
  VisitCurrentDirectory(kEveryEntry, [&names](std::string_view, const dos::FoundFile& e) {
    names.push_back(e.name);
  });
  EXPECT_EQ(names, std::vector<std::string>{"A.TXT"});
}

TEST_F(DirectoryWalkTest, HiddenDirectoriesOnlyWithTheHiddenAttribute) {
  ASSERT_TRUE(
      dos::Files().SetAttributes("C:\\PROD\\SUB2", dos::DosAttr(dos::DosAttr::kHidden)).ok());
  WalkLog directoriesOnly = Walk(dos::DosAttr(dos::DosAttr::kDirectory));
  EXPECT_EQ(directoriesOnly.exits,
            (std::vector<std::string>{"C:\\PROD\\SUB1\\DEEP", "C:\\PROD\\SUB1"}));
  EXPECT_EQ(Walk().exits.size(), 3u);
}

TEST_F(DirectoryWalkTest, ADirectoryThatCannotBeEnteredIsSkippedAndTheWalkGoesOn) {
  StepFiles files;
  files.refuseEntering = {"SUB1"};
  WalkLog log = Walk();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"C:\\PROD|A.TXT", "C:\\PROD\\SUB2|D.TXT"}));
  EXPECT_EQ(log.exits, std::vector<std::string>{"C:\\PROD\\SUB2"});
  EXPECT_EQ(dos::CurrentDirectoryText(), "C:\\PROD");
}

TEST_F(DirectoryWalkTest, WithoutDotDotTheWalkGoesBackByTheFullPath) {
  StepFiles files;
  files.refuseDotDot = true;
  WalkLog log = Walk();
  EXPECT_EQ(log.exits.size(), 3u);
  EXPECT_EQ(log.entries.back(), "C:\\PROD\\SUB2|D.TXT");
  EXPECT_EQ(dos::CurrentDirectoryText(), "C:\\PROD");
}

TEST_F(DirectoryWalkTest, BelowThirtyTwoLevelsNothingIsEntered) {
  std::string folder = "PROD/SUB2";
  for (int level = 3; level <= 34; ++level) {
    folder += "/L" + std::to_string(level);
    machine.WriteFile(folder + "/F.TXT", "f");
  }
  WalkLog log = Walk();
  int deepest = 0;
  for (const std::string& entry : log.entries) {
    std::size_t levels = std::count(entry.begin(), entry.end(), '\\');  // 1 for C:\PROD
    deepest = std::max(deepest, static_cast<int>(levels));
  }
  EXPECT_EQ(deepest, kWalkLevels);
  EXPECT_EQ(log.exits.size(), 3u + 30u);  // SUB1, DEEP, SUB2 and L3 to L32
  EXPECT_EQ(dos::CurrentDirectoryText(), "C:\\PROD");
}

TEST_F(DirectoryWalkTest, NamesThatDosReadsAsPathsAreLeftAlone) {
  // Host names holding "\" or ":" would lead elsewhere if used as DOS names;
  // so would a name too long for a DOS path, once cut.
  machine.WriteFile("PROD/..\\OUTSIDE.TXT", "x");
  machine.WriteFile("PROD/..\\..\\X/Y.TXT", "y");
  machine.WriteFile("X/OUTSIDE.TXT", "o");  // where "..\..\X" leads from C:\PROD
  machine.WriteFile("PROD/C:OUTSIDE.TXT", "z");
  machine.WriteFile("PROD/" + std::string(80, 'N'), "long");
  WalkLog log = Walk();
  EXPECT_EQ(log.entries.size(), 4u);
  for (const std::string& entry : log.entries) EXPECT_EQ(entry.rfind("C:\\PROD", 0), 0u) << entry;
  EXPECT_EQ(log.exits.size(), 3u);
  EXPECT_EQ(dos::CurrentDirectoryText(), "C:\\PROD");
}

}  // namespace
}  // namespace qel
