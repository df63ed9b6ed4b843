// Code page 437 as the programs turn it into Unicode: on the screen every
// character shows its glyph; a stored name keeps its ASCII half as it is.
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(Cp437Test, ANameBecomesTheSameCharactersInUtf8) {
  struct Case {
    std::string stored, utf8;
  } cases[] = {
      {"PLAIN.TXT", "PLAIN.TXT"},
      {"filename_with_\x91o\x86.txt", "filename_with_\u00E6o\u00E5.txt"},  // Python's sample
      {"\x80\xE1\xFF", "\u00C7\u00DF\u00A0"},
      {"\xC9\xCD\xBB", "\u2554\u2550\u2557"},  // box drawing, as DOS names may hold
      // Control characters stay themselves, for the unsafe-name test to see.
      {std::string("A\x01\x1F\x7F", 4), std::string("A\x01\x1F\x7F", 4)},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437NameToUtf8(c.stored), c.utf8) << c.stored;
}

TEST(Cp437Test, TheScreenShowsEveryCharacterAsItsGlyph) {
  EXPECT_EQ(Cp437ToUtf8("\x01\x7F\x9A"), "\u263A\u2302\u00DC");
  for (int c = 1; c < 256; ++c) {
    auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c)));
    ASSERT_TRUE(back.has_value()) << c;
    EXPECT_EQ(*back, c);
  }
}

}  // namespace
}  // namespace dos
