#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ini/ini_file.h"
#include "tests/testkit/temp_machine.h"

namespace qel {
namespace {

// The key of case i: "k0", "k1", ...
std::string Key(std::size_t i) { return std::string(1, 'k').append(std::to_string(i)); }

class IniLookupTest : public ::testing::Test {
 protected:
  // Loads the lines as a file (CR LF after each).
  IniFile& Load(const std::vector<std::string>& lines, bool skipComments = false) {
    std::string content;
    for (const std::string& line : lines) content += line + "\r\n";
    machine.WriteFile("T.INI", content);
    ini = IniOpen("C:\\T.INI", skipComments);
    EXPECT_NE(ini, nullptr);
    return *ini;
  }

  qeltest::TempMachine machine;
  std::unique_ptr<IniFile> ini;
};

TEST_F(IniLookupTest, GetStringFindsTheFirstKeyOfItsSectionOnly) {
  IniFile& file = Load({
      "Orphan=before any section",
      "[common]",
      "usearchiver = arj",
      "Dup=first",
      "Dup=second",
      "Empty=",
      "NoEquals",
      "; Commented=1",
      "Spaces =  a  b  ",
      "Url=x=y",
      "[ Spaced ]",
      "InSpaced=1",
      "[Trailing] ; note",
      "InTrailing=1",
      "[Other]",
      "x=1",
      "[COMMON]",
      "Later=1",
      "[Twice]",
      "a=1",
      "[twice]",
      "b=2",
  });
  struct Case {
    const char* key;
    const char* section;
    const char* expected;  // the default is "DEF"
  } cases[] = {
      {"UseArchiver", "Common", "arj"},
      {"USEARCHIVER", "[COMMON]", "arj"},
      {"Dup", "Common", "first"},
      {"Empty", "Common", "DEF"},
      {"NoEquals", "Common", "DEF"},
      {"Commented", "Common", "DEF"},
      {"; Commented", "Common", "DEF"},
      {"Spaces", "Common", "a  b"},
      {"Url", "Common", "x=y"},
      {"Orphan", "Common", "DEF"},
      {"Orphan", "", "DEF"},
      {"InSpaced", "Spaced", "DEF"},
      {"InTrailing", "Trailing", "DEF"},
      {"x", "other", "1"},
      {"x", "Common", "DEF"},
      // The search ends at the first other header after the section...
      {"Later", "Common", "DEF"},
      // ...but a repeated header right after the section continues it.
      {"b", "Twice", "2"},
      {"Missing", "Common", "DEF"},
      {"UseArchiver", "Missing", "DEF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IniGetString(file, c.key, c.section, "DEF").str(), c.expected)
        << c.key << " in " << c.section;
}

TEST_F(IniLookupTest, GetBoolKnowsThreeWordsForEachValue) {
  struct Case {
    const char* value;
    int expected;  // -1: the default
  } cases[] = {
      {"TRUE", 1}, {"true", 1}, {"1", 1}, {"Yes", 1}, {"FALSE", 0}, {"0", 0},
      {"no", 0},   {"on", -1},  {"", -1}, {"2", -1},  {"Y", -1},
  };
  std::vector<std::string> lines = {"[B]"};
  for (std::size_t i = 0; i < std::size(cases); ++i) lines.push_back(Key(i) + "=" + cases[i].value);
  IniFile& file = Load(lines);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string key = Key(i);
    for (bool fallback : {false, true}) {
      bool expected = cases[i].expected < 0 ? fallback : cases[i].expected == 1;
      EXPECT_EQ(IniGetBool(file, key, "B", fallback), expected) << cases[i].value;
    }
  }
  EXPECT_TRUE(IniGetBool(file, "Missing", "B", true));
}

TEST_F(IniLookupTest, GetIntReadsDecimalAndHexKeepingSixteenBits) {
  constexpr int16_t kDefault = 777;
  struct Case {
    const char* value;
    int16_t expected;
  } cases[] = {
      {"$1F", 31},      {"-1", -1},        {"12a", kDefault}, {"+7", 7},
      {"0", 0},         {"32767", 32767},  {"32768", -32768}, {"70000", 4464},
      {"$FFFF", -1},    {"$ff", 255},      {"-$10", -16},     {"99999999999", -6145},
      {"", kDefault},   {"$", kDefault},   {"-", kDefault},   {"1 2", kDefault},
      {"$G", kDefault}, {"1.5", kDefault}, {"--1", kDefault}, {"$-1", kDefault},
  };
  std::vector<std::string> lines = {"[N]"};
  for (std::size_t i = 0; i < std::size(cases); ++i)
    lines.push_back(Key(i) + " = " + cases[i].value + "  ");
  IniFile& file = Load(lines);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(IniGetInt(file, Key(i), "N", kDefault), cases[i].expected) << cases[i].value;
  EXPECT_EQ(IniGetInt(file, "Missing", "N", -5), -5);
}

TEST_F(IniLookupTest, FindSectionEndGivesTheLineBeforeTheNextHeader) {
  IniFile& file = Load({"top=1", "[A]", "a=1", "", "; about B", "[B]", "b=1", "[C]"});
  struct Case {
    const char* section;
    const char* expected;  // nullptr: none
  } cases[] = {
      {"A", "; about B"}, {"[b]", "b=1"}, {"c", "[C]"}, {"D", nullptr}, {"", nullptr},
  };
  for (const Case& c : cases) {
    const IniLine* end = IniFindSectionEnd(file, c.section);
    if (!c.expected) {
      EXPECT_EQ(end, nullptr) << c.section;
    } else {
      ASSERT_NE(end, nullptr) << c.section;
      EXPECT_EQ(end->text(), c.expected) << c.section;
    }
  }
}

TEST_F(IniLookupTest, FindKeyGivesTheWholeLine) {
  IniFile& file = Load({"[Common]", "  UseArchiver =  ZIP "});
  const IniLine* line = IniFindKey(file, "usearchiver", "common");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "UseArchiver =  ZIP");
  EXPECT_EQ(IniFindKey(file, "UseArchiver", "Advanced"), nullptr);
}

TEST_F(IniLookupTest, AnEmptyFileAnswersWithDefaults) {
  IniFile& file = Load({});
  EXPECT_EQ(IniFindKey(file, "k", "S"), nullptr);
  EXPECT_EQ(IniFindSectionEnd(file, "S"), nullptr);
  EXPECT_EQ(IniGetString(file, "k", "S", "d").str(), "d");
  EXPECT_EQ(IniGetInt(file, "k", "S", 9), 9);
}

}  // namespace
}  // namespace qel
