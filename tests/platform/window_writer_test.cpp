// The output window: what each character and control sequence a child
// writes does to the screen, as tables of byte strings.
#include "platform/window_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

// Columns 1 to 80 of rows 19 to 25: seven rows at the full width. The 18 and 19 in the loops below
// and the seven rows of each case rest on these numbers.
constexpr Rect kWindow{1, 19, 80, 25};
constexpr uint8_t kAttr = 0x1E;  // not the screen's 07, so that every cell written shows

// The screen above the window, which the child must never touch.
void DrawStatusRows(Screen& screen) {
  // Each row gets a letter of its own, "B" in row 1 up to "S" in row 18, so a scroll that reached
  // up here would show.
  for (int row = 1; row <= 18; ++row) screen.WriteText(row, 1, std::string(80, 'A' + row), 0x03);
}

// Trailing blanks are dropped, so a cell written as a blank and one not written look the same
// here; attributes need a check of their own.
std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) text += static_cast<char>(screen.At(row, column).ch);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The last two fields are where the writer starts. Cases that leave them out begin at the window's
// top left.
struct Case {
  const char* what;
  std::vector<std::string> chunks;  // fed one after the other
  std::vector<std::string> rows;    // rows 19 to 25 afterwards, trailing blanks left out
  int row, column;                  // the writer's cursor afterwards
  int startRow = 19, startColumn = 1;
};

// Fills up with empty rows to the window's seven, as the test looks up rows[row - 19] for each of
// them. The case that scrolls lists its seven rows itself.
std::vector<std::string> Rows(std::vector<std::string> top) {
  top.resize(7);
  return top;
}

TEST(WindowWriterTest, DrawsEachCharacterAsTheTableSays) {
  // As wide as the window: after the eightieth character the cursor is already on the next row, so
  // a new line after it moves on once more and leaves row 20 empty.
  const std::string eighty(80, 'x');
  // Cursor requests count in screen rows: 22;10 is screen row 22, while 3;5 is above the window
  // and becomes row 19, column 5. 30;100 becomes row 25, column 80; the "x" written there wraps
  // and scrolls, so it ends on row 24 with the cursor at 25, 1. Some strings are split because a
  // hex escape takes in the hex digits after it: "\x18b" would be read as one code.
  const Case cases[] = {
      {"text", {"abc"}, Rows({"abc"}), 19, 4},
      {"tab from window column 5 lands on 9", {"abcd\tZ"}, Rows({"abcd    Z"}), 19, 10},
      {"tab from a tab stop is 8 blanks", {"abcdefgh\tZ"}, Rows({"abcdefgh        Z"}), 19, 18},
      {"tab at the left edge", {"\tZ"}, Rows({"        Z"}), 19, 10},
      {"bell writes nothing", {"a\ab"}, Rows({"ab"}), 19, 3},
      {"backspace blanks the cell left of the cursor", {"abc\b"}, Rows({"ab"}), 19, 3},
      {"backspace at the left edge does nothing", {"\b\bab"}, Rows({"ab"}), 19, 3},
      {"carriage return", {"abc\rX"}, Rows({"Xbc"}), 19, 2},
      {"line feed keeps the column", {"ab\nc"}, Rows({"ab", "  c"}), 20, 4},
      {"wrap past the right edge", {eighty + "Z"}, Rows({eighty, "Z"}), 20, 2},
      {"eighty and a new line leave an empty row",
       {eighty + "\r\nZ"},
       Rows({eighty, "", "Z"}),
       21,
       2},
      {"line feed on the bottom row scrolls",
       {"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8"},
       {"2", "3", "4", "5", "6", "7", "8"},
       25,
       2},
      {"a cursor request is clamped into the window", {"\x1b[3;5Hx"}, Rows({"    x"}), 19, 6},
      {"below and right of the window: written there, it wraps and scrolls",
       {"\x1b[30;100Hx"},
       Rows({"", "", "", "", "", std::string(79, ' ') + "x"}),
       25,
       1},
      {"inside the window", {"\x1b[22;10fx"}, Rows({"", "", "", "         x"}), 22, 11},
      {"no parameters is the top left", {"abc\x1b[Hx"}, Rows({"xbc"}), 19, 2},
      {"a row alone", {"\x1b[21Hx"}, Rows({"", "", "x"}), 21, 2},
      {"colours are swallowed", {"a\x1b[1;31;44mb\x1b[0mc"}, Rows({"abc"}), 19, 4},
      {"clearing is swallowed", {"ab\x1b[2J\x1b[Kc"}, Rows({"abc"}), 19, 4},
      {"private sequences do not move the cursor",
       {"ab\x1b[?25l\x1b[?1;2Hc"},
       Rows({"abc"}),
       19,
       4},
      {"a title (OSC) up to the bell",
       {"a\x1b]0;title\a"
        "b"},
       Rows({"ab"}),
       19,
       3},
      {"a title up to the string terminator", {"a\x1b]2;t\x1b\\b"}, Rows({"ab"}), 19, 3},
      {"a device control string", {"a\x1bPq#0;1\x1b\\b"}, Rows({"ab"}), 19, 3},
      {"charset, save, restore and reset",
       {"a\x1b(Bb\x1b"
        "7c\x1b"
        "8d\x1b"
        "ce"},
       Rows({"abcde"}),
       19,
       6},
      {"a sequence cut across reads", {"a\x1b[2", "0;5", "Hx"}, Rows({"a", "    x"}), 20, 6},
      {"a title cut across reads",
       {"a\x1b]0;ti",
        "tle\a"
        "b"},
       Rows({"ab"}),
       19,
       3},
      {"an escape cut after ESC", {"a\x1b", "[1mb"}, Rows({"ab"}), 19, 3},
      {"cancel ends a sequence",
       {"a\x1b[12\x18"
        "b"},
       Rows({"ab"}),
       19,
       3},
      {"controls inside a sequence still act", {"ab\x1b[\r1mc"}, Rows({"cb"}), 19, 2},
      {"UTF-8 in code page 437", {"\xC3\xA9t\xC3\xA9"}, Rows({"\x82t\x82"}), 19, 4},
      {"UTF-8 cut across reads", {"\xE2\x94", "\x82"}, Rows({"\xB3"}), 19, 2},
      {"no glyph in code page 437", {"\xE2\x82\xAC"}, Rows({"?"}), 19, 2},
      {"bytes that are no UTF-8 stand for themselves",
       {"\x84\xC3"
        "A"},
       Rows({"\x84\xC3"
             "A"}),
       19,
       4},
      {"the start is clamped into the window", {"x"}, Rows({"x"}), 19, 2, 3, 1},
  };
  for (const Case& c : cases) {
    Screen screen;
    DrawStatusRows(screen);
    std::vector<Cell> before = screen.Cells();
    // The start is clamped as well: the last case asks for row 3, yet its "x" lands on row 19.
    WindowWriter writer(kWindow, kAttr, c.startRow, c.startColumn);
    // The stream carries a sequence or a UTF-8 character cut at the end of one chunk over to the
    // next. It is new for each case, so nothing half read leaks into the next one.
    ConsoleStream stream;
    for (const std::string& chunk : c.chunks) stream.Feed(chunk, screen, writer);
    for (int row = 19; row <= 25; ++row)
      EXPECT_EQ(RowText(screen, row), c.rows[row - 19]) << c.what << ", row " << row;
    EXPECT_EQ(writer.Row(), c.row) << c.what;
    EXPECT_EQ(writer.Column(), c.column) << c.what;
    for (int row = 19; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        if (screen.At(row, column).ch != ' ') {
          // Blank cells are passed over, since those the child did not write still have the
          // screen's own attribute.
          EXPECT_EQ(screen.At(row, column).attr, kAttr) << c.what << " at " << row << "," << column;
        }
    // The first 18 * 80 cells are rows 1 to 18, compared in both character and attribute with the
    // copy taken before the writer ran.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 18 * 80, screen.Cells().begin()))
        << c.what << ": rows 1 to 18 changed";
  }
}

// What scrolls in, and what a backspace leaves, is blank in the window's
// attribute, not the screen's.
TEST(WindowWriterTest, BlanksAreInTheWindowAttribute) {
  Screen screen;
  WindowWriter writer(kWindow, kAttr, 25, 1);
  ConsoleStream stream;
  // "ab" goes to row 25, the backspace blanks column 2, and the line feed scrolls that row up to
  // 24. So the cell at 24, 2 is what the backspace left, and row 25 is what scrolled in.
  stream.Feed("ab\b\r\n", screen, writer);
  EXPECT_EQ(screen.At(24, 2), (Cell{' ', kAttr}));
  EXPECT_EQ(screen.At(25, 1), (Cell{' ', kAttr}));
  // Row 18 is just above the window: the scroll must drop the window's top row, not push it up
  // here.
  EXPECT_EQ(screen.At(18, 1), Cell{});
}

}  // namespace
}  // namespace dos
