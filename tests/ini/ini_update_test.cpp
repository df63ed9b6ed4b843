#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ini/ini_file.h"
#include "platform/dos_files.h"
#include "platform/heap.h"
#include "tests/testkit/faulty_files.h"
#include "tests/testkit/temp_machine.h"

namespace qel {
namespace {

class IniUpdateTest : public ::testing::Test {
 protected:
  std::unique_ptr<IniFile> Open(const std::string& content, bool skipComments = false) {
    machine.WriteFile("QEL.INI", content);
    auto ini = IniOpen("C:\\QEL", skipComments);
    EXPECT_NE(ini, nullptr);
    return ini;
  }
  std::string OnDisk() const { return machine.ReadFile("QEL.INI"); }

  qeltest::TempMachine machine;
};

TEST_F(IniUpdateTest, ReplaceValueKeepsTheKeyPartAndRewritesTheFile) {
  // LF-only lines and untrimmed text come back as trimmed CR LF lines.
  auto ini = Open("; settings\n[Common]\n  Key = old  \nOther=1\n");
  ASSERT_TRUE(IniReplaceValue(*ini, "key", "common", "new"));
  EXPECT_EQ(OnDisk(), "; settings\r\n[Common]\r\nKey =new\r\nOther=1\r\n");
  EXPECT_FALSE(ini->Dirty);
  // The value goes in as given: not trimmed, nothing added.
  ASSERT_TRUE(IniReplaceValue(*ini, "Other", "Common", " spaced "));
  EXPECT_EQ(IniFindKey(*ini, "Other", "Common")->text(), "Other= spaced ");
  EXPECT_FALSE(IniReplaceValue(*ini, "Missing", "Common", "x"));
  EXPECT_FALSE(IniReplaceValue(*ini, "Key", "Advanced", "x"));
}

TEST_F(IniUpdateTest, AddKeyGoesToTheSectionsEndOrANewSection) {
  auto ini = Open("[Common]\r\nA=1\r\n\r\n; next\r\n[Other]\r\nB=2\r\n");
  ASSERT_TRUE(IniAddKey(*ini, "New", "common", "x"));
  EXPECT_EQ(OnDisk(), "[Common]\r\nA=1\r\n\r\n; next\r\nNew=x\r\n[Other]\r\nB=2\r\n");
  ASSERT_TRUE(IniAddKey(*ini, "Key", "MyProd-Common", "Value"));
  EXPECT_EQ(OnDisk(),
            "[Common]\r\nA=1\r\n\r\n; next\r\nNew=x\r\n[Other]\r\nB=2\r\n"
            "[MYPROD-COMMON]\r\nKey=Value\r\n");
  // It does not look for the key first.
  ASSERT_TRUE(IniAddKey(*ini, "B", "Other", "3"));
  EXPECT_EQ(IniGetString(*ini, "B", "Other", "").str(), "2");
}

TEST_F(IniUpdateTest, AddKeyToAMissingFileCreatesIt) {
  auto ini = IniOpen("C:\\QEL", false);
  ASSERT_NE(ini, nullptr);
  ASSERT_TRUE(IniAddKey(*ini, "UseArchiver", "Common", "ZIP"));
  EXPECT_EQ(OnDisk(), "[COMMON]\r\nUseArchiver=ZIP\r\n");
  EXPECT_FALSE(ini->Dirty);
}

TEST_F(IniUpdateTest, SkipCommentsMakesTheObjectReadOnly) {
  const std::string content = "; c\r\n[Common]\r\nKey=old\r\n";
  auto ini = Open(content, true);
  EXPECT_FALSE(IniReplaceValue(*ini, "Key", "Common", "new"));
  EXPECT_FALSE(IniAddKey(*ini, "Other", "Common", "1"));
  IniFlush(*ini);
  IniClose(std::move(ini));
  EXPECT_EQ(OnDisk(), content);
}

TEST_F(IniUpdateTest, AFailedFlushKeepsDirty) {
  struct Case {
    const char* what;
    void (*fault)(qeltest::FaultyFiles&);
  } cases[] = {
      {"create fails", [](qeltest::FaultyFiles& f) { f.FailCreates(); }},
      {"a write fails", [](qeltest::FaultyFiles& f) { f.FailWriteNumber(1); }},
      {"the disk is full", [](qeltest::FaultyFiles& f) { f.DiskFullAfter(10); }},
      {"close fails", [](qeltest::FaultyFiles& f) { f.FailClosingCreatedFiles(); }},
  };
  for (const Case& c : cases) {
    std::string name = "CASE" + std::to_string(&c - cases) + ".INI";
    auto ini = IniOpen("C:\\" + name, false);
    ASSERT_NE(ini, nullptr);
    ini->Lines.emplace_back().SetText("[Common]");
    ini->Lines.emplace_back().SetText("UseArchiver=ZIP");
    {
      qeltest::FaultyFiles files;
      c.fault(files);
      IniFlush(*ini);
      EXPECT_TRUE(ini->Dirty) << c.what;
      EXPECT_EQ(files.openHandles(), 0) << c.what;
    }
    IniFlush(*ini);
    EXPECT_FALSE(ini->Dirty) << c.what;
    EXPECT_EQ(machine.ReadFile(name), "[Common]\r\nUseArchiver=ZIP\r\n") << c.what;
  }
}

TEST_F(IniUpdateTest, AFailedFlushLeavesTheOldFileAsItWas) {
  const std::string old = "[Common]\r\nUseArchiver=ARJ\r\nSwapDirectory=C:\\TMP\r\n";
  auto ini = Open(old);
  {
    qeltest::FaultyFiles files;
    files.DiskFullAfter(12);
    EXPECT_TRUE(IniReplaceValue(*ini, "UseArchiver", "Common", "ZIP"));
    EXPECT_TRUE(ini->Dirty);
  }
  EXPECT_EQ(OnDisk(), old);
  EXPECT_FALSE(machine.Exists("QEL.$$$"));
  IniClose(std::move(ini));
  EXPECT_EQ(OnDisk(), "[Common]\r\nUseArchiver=ZIP\r\nSwapDirectory=C:\\TMP\r\n");
  EXPECT_FALSE(machine.Exists("QEL.$$$"));
}

TEST_F(IniUpdateTest, AReadOnlyFileIsNotReplaced) {
  auto ini = Open("[Common]\r\nKey=old\r\n");
  ASSERT_TRUE(
      dos::Files().SetAttributes("C:\\QEL.INI", dos::DosAttr(dos::DosAttr::kReadOnly)).ok());
  EXPECT_TRUE(IniReplaceValue(*ini, "Key", "Common", "new"));
  EXPECT_TRUE(ini->Dirty);
  EXPECT_EQ(OnDisk(), "[Common]\r\nKey=old\r\n");
  EXPECT_FALSE(machine.Exists("QEL.$$$"));
}

TEST_F(IniUpdateTest, AChangeThatFailedToWriteIsWrittenOnClose) {
  auto ini = Open("[Common]\r\nKey=old\r\n");
  {
    qeltest::FaultyFiles files;
    files.DiskFullAfter(5);
    EXPECT_TRUE(IniReplaceValue(*ini, "Key", "Common", "new"));
    EXPECT_TRUE(ini->Dirty);
  }
  IniClose(std::move(ini));
  EXPECT_EQ(OnDisk(), "[Common]\r\nKey=new\r\n");
}

// Takes every free block of the heap but one of the given size.
std::vector<dos::HeapBlock> FillHeapLeaving(uint32_t size) {
  std::vector<dos::HeapBlock> taken;
  dos::HeapBlock spare = dos::TheHeap().Allocate(size);
  while (uint32_t largest = dos::TheHeap().LargestFreeBlock())
    taken.push_back(dos::TheHeap().Allocate(largest));
  return taken;
}

TEST_F(IniUpdateTest, AFullHeapLeavesTheLinesAsTheyWere) {
  dos::ResetHeap(4096);
  const std::string content = "[Common]\r\nKey=old\r\n";
  auto ini = Open(content);
  {
    auto taken = FillHeapLeaving(0);
    EXPECT_FALSE(IniReplaceValue(*ini, "Key", "Common", "new"));
    EXPECT_EQ(IniGetString(*ini, "Key", "Common", "").str(), "old");
    EXPECT_FALSE(IniAddKey(*ini, "Other", "Common", "1"));
    EXPECT_EQ(ini->Lines.size(), 2u);
  }
  {
    // Room for the new header only: it stays, the key line does not come.
    auto taken = FillHeapLeaving(dos::Heap::kGranule);
    EXPECT_FALSE(IniAddKey(*ini, "SomeKey", "New", "some value"));
    EXPECT_EQ(ini->Lines.back().text(), "[NEW]");
    EXPECT_EQ(ini->Lines.size(), 3u);
  }
  EXPECT_EQ(OnDisk(), content);
}

}  // namespace
}  // namespace qel
