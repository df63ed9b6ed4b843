// The editor's own services in the test's process: the red bar of a failed
// check, the bell of the form's refusals, and writing that cannot finish.
#include "editor/editor_state.h"

#include <gtest/gtest.h>

#include "editor/save_settings.h"
#include "platform/paths.h"
#include "tests/forms/scripted.h"
#include "tests/testkit/faulty_files.h"
#include "tests/testkit/run_program.h"

namespace qel::editor {
namespace {

using qeltest::ScreenText;

TEST(ShowFieldErrorTest, TheBarCoversRow24UntilAFreshKeyIsPressed) {
  qeltest::TempMachine machine;
  qeltest::ToneRecorder tones;
  dos::Screen& screen = dos::TheScreen();
  screen.WriteText(24, 1, std::string(80, '-'), 0x1E);
  struct Case {
    std::string message;
    std::string shown;
  };
  const std::string long90(90, 'm');
  for (const Case& c :
       {Case{"Directory not found !", "Directory not found !" + std::string(57, ' ')},
        {long90, std::string(78, 'm')}}) {
    std::string during;
    uint8_t attr = 0;
    tones.onTone = [&] {
      during = ScreenText(24, 1, 80);
      attr = screen.At(24, 40).attr;
    };
    tones.tones.clear();
    qeltest::TypeKeys("ab");
    dos::TypeAhead({'z', 0x2C});  // typed before the message: dropped
    ShowFieldError(c.message);
    EXPECT_EQ(during, "\xB2" + c.shown + "\xB2");
    EXPECT_EQ(attr, 0x4F);
    EXPECT_EQ(tones.tones, (std::vector<std::pair<int, int>>{{200, 300}}));
    EXPECT_EQ(ScreenText(24, 1, 80), std::string(80, '-')) << "the row comes back";
    EXPECT_EQ(screen.At(24, 1).attr, 0x1E);
    EXPECT_EQ(dos::ReadKey(), (dos::PcKey{'b', 0x30})) << "one key was taken, the other stays";
    EXPECT_FALSE(dos::KeyPressed()) << "the type-ahead was dropped";
  }
}

TEST(ShowFieldErrorTest, WithoutRoomForACopyTheBarStays) {
  qeltest::TempMachine machine(qeltest::WithEnvironment({"QELHEAP=64"}));
  qeltest::ToneRecorder tones;
  qeltest::TypeKeys("a");
  ShowFieldError("Program not found !");
  EXPECT_EQ(ScreenText(24, 2, 19), "Program not found !");
}

TEST(FormErrorHookTest, OnlyRingsTheBell) {
  qeltest::TempMachine machine;
  qeltest::ToneRecorder tones;
  FormErrorHook(1, 2, "Value not accepted");
  EXPECT_EQ(tones.tones, (std::vector<std::pair<int, int>>{{700, 100}}));
  EXPECT_EQ(ScreenText(24, 1, 80), std::string(80, ' '));
}

// The header line cannot be written: the new file stays, empty.
TEST(SaveSettingsDeathTest, AFileWhoseHeaderCannotBeWrittenStaysEmpty) {
  qeltest::TempMachine machine;
  qeltest::FaultyFiles files;
  files.DiskFullAfter(0);
  Editor().StartDir = dos::CurrentDirectoryText();
  EXPECT_EXIT(SaveCommonSettings(), testing::ExitedWithCode(255), "");
  EXPECT_TRUE(machine.Exists("QEL.INI"));
  EXPECT_EQ(machine.ReadFile("QEL.INI"), "");
}

}  // namespace
}  // namespace qel::editor
