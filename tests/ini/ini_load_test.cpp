#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ini/ini_file.h"
#include "platform/heap.h"
#include "tests/testkit/faulty_files.h"
#include "tests/testkit/temp_machine.h"

namespace qel {
namespace {

using namespace std::string_literals;

std::vector<std::string> LinesOf(const IniFile& ini) {
  std::vector<std::string> lines;
  for (const IniLine& line : ini.Lines) lines.emplace_back(line.text());
  return lines;
}

bool HeapIsAllFree() { return dos::TheHeap().TotalFree() == dos::TheHeap().Size(); }

class IniLoadTest : public ::testing::Test {
 protected:
  qeltest::TempMachine machine;
};

TEST_F(IniLoadTest, SplitsTrimsAndCutsLines) {
  std::string wide(300, 'w');
  // The CR falls on the last byte of a read chunk, its LF on the next one.
  std::string straddle(4095, 's');
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF alone, no final line end", "a\nb", {"a", "b"}},
      {"CR alone", "a\rb\r", {"a", "b"}},
      {"empty file", "", {}},
      {"one empty line", "\r\n", {""}},
      {"blank lines kept", "a\r\n\r\n\r\nb", {"a", "", "", "b"}},
      {"Ctrl-Z ends the file",
       "a\r\n\x1a"
       "b\r\n",
       {"a"}},
      {"Ctrl-Z inside a line",
       "ab\x1a"
       "cd",
       {"ab"}},
      {"trimmed of codes 0 to 32", " \t k = v \x01\r\n", {"k = v"}},
      {"accented letters are not blanks", "\x82t\x82\r\n", {"\x82t\x82"}},
      {"NUL bytes", "a\0b\r\n\0\0c\0\r\n"s, {"a\0b"s, "c"}},
      {"long line keeps 255", wide + "\r\nnext", {wide.substr(0, 255), "next"}},
      {"line end across chunks", straddle + "\r\nb", {straddle.substr(0, 255), "b"}},
  };
  for (const Case& c : cases) {
    machine.WriteFile("T.INI", c.content);
    auto ini = IniOpen("C:\\T.INI", false);
    ASSERT_NE(ini, nullptr) << c.what;
    EXPECT_EQ(LinesOf(*ini), c.lines) << c.what;
    EXPECT_FALSE(ini->Dirty) << c.what;
    IniClose(std::move(ini));
    EXPECT_TRUE(HeapIsAllFree()) << c.what;
  }
}

TEST_F(IniLoadTest, ReadsALargeFileInChunks) {
  std::string content;
  for (int i = 0; i < 5000; ++i)
    content += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  machine.WriteFile("BIG.INI", content);
  qeltest::FaultyFiles files;
  auto ini = IniOpen("C:\\BIG.INI", true);
  ASSERT_NE(ini, nullptr);
  ASSERT_EQ(ini->Lines.size(), 5000u);
  EXPECT_EQ(ini->Lines.back().text(), "Key4999=4999");
  EXPECT_LT(files.reads(), 100);
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(IniLoadTest, SkipCommentsDropsCommentsAndBlankLines) {
  machine.WriteFile("T.INI",
                    "; top\r\n\r\n[S]\r\n   ; indented\r\nk=v ; not a comment\r\n \t \r\n");
  auto all = IniOpen("C:\\T.INI", false);
  auto skipped = IniOpen("C:\\T.INI", true);
  ASSERT_NE(all, nullptr);
  ASSERT_NE(skipped, nullptr);
  EXPECT_EQ(LinesOf(*all), (std::vector<std::string>{"; top", "", "[S]", "; indented",
                                                     "k=v ; not a comment", ""}));
  EXPECT_EQ(LinesOf(*skipped), (std::vector<std::string>{"[S]", "k=v ; not a comment"}));
}

TEST(IniFileNameTest, AddsTheExtensionOnlyWhenThereIsNone) {
  qeltest::TempMachine machine;
  std::string long79(79, 'N');
  struct Case {
    std::string given, stored;
  } cases[] = {
      {"QEL", "QEL.INI"},
      {"C:\\QEL.CFG", "C:\\QEL.CFG"},
      {"C:\\DIR.X\\QEL", "C:\\DIR.X\\QEL.INI"},
      {"C:/DIR.X/QEL", "C:/DIR.X/QEL.INI"},
      {"", ""},
      {long79 + "MORE", long79},
      {std::string(77, 'N'), std::string(77, 'N') + ".I"},
  };
  for (const Case& c : cases) {
    auto ini = IniOpen(c.given, true);
    ASSERT_NE(ini, nullptr) << c.given;
    EXPECT_EQ(ini->FileName.str(), c.stored) << c.given;
  }
}

TEST_F(IniLoadTest, AMissingFileIsAnEmptyDirtyObject) {
  for (bool skip : {false, true}) {
    std::string name = skip ? "READONLY" : "WRITABLE";
    auto ini = IniOpen("C:\\" + name, skip);
    ASSERT_NE(ini, nullptr);
    EXPECT_TRUE(ini->Lines.empty());
    EXPECT_TRUE(ini->Dirty);
    IniClose(std::move(ini));
    // Closing writes a file of no lines, unless the object is read-only.
    EXPECT_EQ(machine.Exists(name + ".INI"), !skip) << name;
    if (!skip) {
      EXPECT_EQ(machine.ReadFile(name + ".INI"), "");
    }
  }
}

TEST_F(IniLoadTest, FailsAndLeavesNothingWhenTheHeapCannotHoldTheLines) {
  std::string content;
  for (int i = 0; i < 200; ++i) content += "Setting" + std::to_string(i) + "=some value\r\n";
  machine.WriteFile("T.INI", content);
  dos::ResetHeap(2048);
  qeltest::FaultyFiles files;
  EXPECT_EQ(IniOpen("C:\\T.INI", false), nullptr);
  EXPECT_TRUE(HeapIsAllFree());
  EXPECT_EQ(files.openHandles(), 0);
}

TEST_F(IniLoadTest, FailsAndLeavesNothingOnAReadError) {
  std::string content;
  for (int i = 0; i < 2000; ++i) content += "k=v\r\n";
  machine.WriteFile("T.INI", content);
  for (int failing : {1, 2}) {
    qeltest::FaultyFiles files;
    files.FailReadNumber(failing);
    EXPECT_EQ(IniOpen("C:\\T.INI", false), nullptr) << failing;
    EXPECT_TRUE(HeapIsAllFree()) << failing;
    EXPECT_EQ(files.openHandles(), 0) << failing;
  }
}

}  // namespace
}  // namespace qel
