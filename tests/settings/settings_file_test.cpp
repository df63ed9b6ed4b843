// Reading and writing through the schema: which section a setting comes
// from in each scope, what a product's key falls back on, and where a
// written one lands; and the archiver table both programs read.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "settings/archivers.h"
#include "tests/testkit/temp_machine.h"

namespace qel::settings {
namespace {

class SettingsFileTest : public testing::Test {
 protected:
  // Writes the text as QEL.INI in the machine's folder and opens it by its DOS name. The reference
  // belongs to `ini`: it ends with the next Load or once `ini` is moved away.
  IniFile& Load(const std::string& text, bool readOnly = true) {
    machine.WriteFile("QEL.INI", text);
    ini = IniOpen("C:\\QEL.INI", readOnly);
    EXPECT_NE(ini, nullptr);
    return *ini;
  }
  // Declared before `ini`, so it is destroyed after it: the open file goes while its machine still
  // stands.
  qeltest::TempMachine machine;
  std::unique_ptr<IniFile> ini;
};

TEST_F(SettingsFileTest, AProductKeyFallsBackOnTheCommonValueOnlyWhereBothHoldIt) {
  // The same key gets a different value in each section that holds it, so a result tells which
  // section it was read from. ProductDirectory in [Common] and SwapDirectory in [P-Common] are in
  // sections the schema does not read them from.
  IniFile& file = Load(
      "[Common]\r\nUseArchiver=ARJ\r\nSwapDirectory=C:\\SWAP\r\nProductDirectory=C:\\NOT\r\n"
      "[P-Common]\r\nSwapDirectory=C:\\MINE\r\nStartingDirectory=RUN\r\n"
      "[Advanced]\r\nMakeBackup=C:\\BAK\r\nSetVideoMode=3\r\n"
      "[Q-Common]\r\nUseArchiver=\r\n[Q-Advanced]\r\nMakeBackup=C:\\QBAK\r\n");
  struct Case {
    const Key& key;
    Scope scope;
    const char* expected;
  };
  const Case cases[] = {
      {UseArchiver, Scope::Common(), "ARJ"},
      {UseArchiver, Scope::Product("P"), "ARJ"},  // the common value
      {UseArchiver, Scope::Product("Q"), "ARJ"},  // an empty value is a missing key
      {MakeBackup, Scope::Product("Q"), "C:\\QBAK"},
      {MakeBackup, Scope::Product("P"), "C:\\BAK"},
      {SwapDirectory, Scope::Product("P"), "C:\\SWAP"},    // a common key is the common one
      {ProductDirectory, Scope::Common(), "default"},      // no common value for it
      {ProductDirectory, Scope::Product("P"), "default"},  // nor a fallback on [Common]
      {StartingDirectory, Scope::Product("p"), "RUN"},     // sections match in any case
      {StartingDirectory, Scope::Product("Q"), "default"},
  };
  // The message names key and section, since all cases fail at the same line.
  for (const Case& c : cases)
    EXPECT_EQ(ReadText(file, c.key, c.scope, "default"), c.expected)
        << c.key.name << " in " << c.scope.Section(c.key.group);
  // [Advanced] holds 3 and there is no [P-Advanced], so the default passed in must come back, not
  // 3.
  EXPECT_EQ(ReadNumber(file, SetVideoMode, Scope::Product("P"), kNoVideoMode), kNoVideoMode)
      << "a product's own key never comes from [Advanced]";
}

TEST_F(SettingsFileTest, SwitchesHaveTheirDefaultsAndAProductsFollowTheCommonOnes) {
  // The two literals join into one line, UseEMS=maybe.
  IniFile& file = Load(
      "[Advanced]\r\nUseEMS=no\r\nNoBackup=yes\r\n[P-Advanced]\r\nAddToPath=yes\r\nUseEMS="
      "maybe\r\n");
  // UseXMS stands nowhere in the file, so this true is the switch's built-in default; AddToPath in
  // the common scope below shows a default of false.
  EXPECT_TRUE(ReadSwitch(file, UseXMS, Scope::Product("P")));
  EXPECT_FALSE(ReadSwitch(file, UseEMS, Scope::Common()));
  EXPECT_FALSE(ReadSwitch(file, UseEMS, Scope::Product("P"))) << "an unreadable value: common";
  EXPECT_TRUE(ReadSwitch(file, AddToPath, Scope::Product("P")));
  EXPECT_FALSE(ReadSwitch(file, AddToPath, Scope::Common()));
  // [Advanced] says NoBackup=yes, yet P gets the default: this switch has no fallback on the
  // common section.
  EXPECT_FALSE(ReadSwitch(file, NoBackup, Scope::Product("P"))) << "a product's own switch";
}

TEST_F(SettingsFileTest, AWrittenSettingGoesToItsSectionOfTheScope) {
  // Opened for writing, unlike the other tests.
  IniFile& file = Load("[P-Advanced]\r\nNoBackup=FALSE\r\n", false);
  WriteSwitch(file, NoBackup, Scope::Product("P"), true);
  WriteText(file, MakeBackup, Scope::Product("P"), "C:\\BAK\\");
  WriteText(file, ProductDirectory, Scope::Product("P"), "C:\\PROD\\");
  WriteText(file, UseArchiver, Scope::Common(), "LZH");
  // Ownership goes to IniClose here, so `file` must not be used afterwards. The text is compared
  // after the close.
  IniClose(std::move(ini));
  // A key already there is changed in place and a new one goes to the end of its section. The
  // section found keeps its spelling, P-Advanced; sections that had to be added come last, in the
  // order of the writes, with names in capitals.
  EXPECT_EQ(machine.ReadFile("QEL.INI"),
            "[P-Advanced]\r\nNoBackup=TRUE\r\nMakeBackup=C:\\BAK\\\r\n"
            "[P-COMMON]\r\nProductDirectory=C:\\PROD\\\r\n[COMMON]\r\nUseArchiver=LZH\r\n");
}

TEST(ArchiverTableTest, EachKindNamesTheProgramsThatUnpackAndPackIt) {
  struct Case {
    const char* kind;
    const char* unpacker;
    const char* packer;
  };
  // ZIP alone has one program to unpack and another to pack; the other four kinds name the same
  // key twice.
  for (const Case& c : {Case{"ZIP", "PKUNZIPPath", "PKZIPPath"},
                        {"ARJ", "ARJPath", "ARJPath"},
                        {"LZH", "LZHPath", "LZHPath"},
                        {"SQZ", "SQZPath", "SQZPath"},
                        {"HYP", "HYPERPath", "HYPERPath"}}) {
    const ArchiveKind* kind = FindArchiveKind(c.kind);
    // An assertion that stops the test, because the next lines dereference the pointer.
    ASSERT_NE(kind, nullptr) << c.kind;
    EXPECT_EQ(kind->unpacker.path.name, c.unpacker);
    EXPECT_EQ(kind->packer.path.name, c.packer);
  }
  // The match is exact: lower case, a longer name with a known start and the empty string all
  // fail. LHA is a program's name, while its kind is LZH.
  for (const char* other : {"zip", "ZOO", "", "ZIPX", "LHA"})
    EXPECT_FALSE(IsArchiveKind(other)) << other;
}

TEST(ArchiverTableTest, TheSearchTakesLhaBeforeLharc) {
  qeltest::TempMachine machine(
      qeltest::MachineOptions{.environment = {"PATH=%ROOT%/A:%ROOT%/B"}, .folders = {"A", "B"}});
  EXPECT_EQ(LocateDefaultProgram(LZH), "");
  machine.WriteFile("A/LHARC.EXE", "");
  EXPECT_EQ(LocateDefaultProgram(LZH), "C:\\A\\LHARC.EXE");
  // LHARC.EXE is still in A, which comes first in PATH. That LHA.EXE in B wins shows that one name
  // is sought through all folders before the next name is tried.
  machine.WriteFile("B/LHA.EXE", "");
  EXPECT_EQ(LocateDefaultProgram(LZH), "C:\\B\\LHA.EXE") << "a later folder, the first name";
}

}  // namespace
}  // namespace qel::settings
