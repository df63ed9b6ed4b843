/*
 * Checks a text screen of cells, each a character and an attribute, with rows and columns counted
 * from 1 and a rectangle given as left, top, right, bottom. The tests write, scroll, save and
 * restore cells and then read them back one by one or as a dump. Saved regions take their memory
 * from the shared heap, so the fixture resets that heap before each test to make the free counts
 * exact. Bell tones and screen changes go out through a sound and an observer that the tests plug
 * in, and unplug again before those objects are gone.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/heap.h"
#include "platform/screen_dump.h"
#include "platform/sound.h"

namespace dos {
namespace {

// Takes the characters as single bytes, so expected texts can hold codes above 7F. It does not run
// on into the next row: the caller keeps column + length - 1 within 80.
std::string RowText(const Screen& screen, int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(screen.At(row, column + i).ch);
  return text;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetHeap(64 * 1024); }
  Screen screen;
};

TEST_F(ScreenTest, WritesTextWithoutMovingTheCursorAndRunsOnIntoTheNextRow) {
  screen.SetCursor(5, 7);
  // Columns 78 to 80 take "abc", and "de" goes on at row 4, column 1. The cell after it must still
  // be as a new screen has it.
  screen.WriteText(3, 78, "abcde", 0x1E);
  EXPECT_EQ(RowText(screen, 3, 78, 3), "abc");
  EXPECT_EQ(RowText(screen, 4, 1, 2), "de");
  EXPECT_EQ(screen.At(4, 2).attr, 0x1E);
  EXPECT_EQ(screen.At(4, 3), Cell{});
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorColumn(), 7);

  screen.WriteText(25, 79, "xyz", 0x07);  // the screen's end stops it
  EXPECT_EQ(RowText(screen, 25, 79, 2), "xy");
  screen.WriteText(26, 1, "no", 0x07);  // off the screen: nothing
  screen.WriteText(1, 0, "no", 0x07);
  EXPECT_EQ(screen.At(1, 1), Cell{});
}

TEST_F(ScreenTest, FramesTheBorderOnly) {
  screen.WriteText(3, 3, "in", 0x07);
  // Left 2, top 2, right 6, bottom 5: five columns by four rows, so the inside is columns 3 to 5
  // of rows 3 and 4. The text put there first must survive with its own attribute.
  screen.DrawFrame({2, 2, 6, 5}, 0x03);
  EXPECT_EQ(RowText(screen, 2, 2, 5), "\xD5\xCD\xCD\xCD\xB8");
  EXPECT_EQ(RowText(screen, 3, 2, 5), "\xB3in \xB3");
  EXPECT_EQ(RowText(screen, 5, 2, 5), "\xD4\xCD\xCD\xCD\xBE");
  // The outer parentheses keep the macro from taking the comma inside the braces as one between
  // its arguments.
  EXPECT_EQ(screen.At(4, 6), (Cell{0xB3, 0x03}));
  EXPECT_EQ(screen.At(3, 3).attr, 0x07);
  EXPECT_EQ(screen.At(1, 1), Cell{});
}

TEST_F(ScreenTest, ScrollsAWindowOnly) {
  for (int row = 1; row <= 6; ++row) screen.WriteText(row, 1, std::string(4, char('0' + row)), 7);
  struct Case {
    bool up;
    int count;
    const char* rows;   // column 2 of rows 1-6 afterwards
    const char* edges;  // column 1 of rows 1-6: outside the window
  };
  // The window holds rows 2 to 4, at first "234". Up by 1 gives "34 ", so the six rows read "134
  // 56"; down by 1 gives " 23". A count of 0 blanks the whole window, and so does 9, which is more
  // than its three rows.
  const Case cases[] = {
      {true, 1, "134 56", "123456"}, {true, 2, "14  56", "123456"}, {false, 1, "1 2356", "123456"},
      {true, 0, "1   56", "123456"}, {true, 9, "1   56", "123456"},
  };
  for (const Case& c : cases) {
    // Each case scrolls its own copy, so the digits start out the same every time.
    Screen s = screen;
    Rect window{2, 2, 3, 4};
    if (c.up)
      s.ScrollUp(window, c.count, 0x40);
    else
      s.ScrollDown(window, c.count, 0x40);
    std::string middle, edge;
    for (int row = 1; row <= 6; ++row) {
      middle += static_cast<char>(s.At(row, 2).ch);
      edge += static_cast<char>(s.At(row, 1).ch);
    }
    EXPECT_EQ(middle, c.rows) << c.up << c.count;
    EXPECT_EQ(edge, c.edges) << c.up << c.count;
    for (int row = 2; row <= 4; ++row) {
      // Rows emptied by the scroll take the attribute passed in, in column 3 as well; rows that
      // still hold a digit are passed over.
      if (s.At(row, 2).ch == ' ') {
        EXPECT_EQ(s.At(row, 3).attr, 0x40);
      }
    }
  }
}

TEST_F(ScreenTest, SettingTheVideoModeClearsAndShowsTheCursor) {
  screen.WriteText(1, 1, "x", 0x4F);
  screen.SetCursor(9, 9);
  screen.SetShape(kHiddenCursor);
  screen.SetVideoMode(3);
  EXPECT_EQ(screen.At(1, 1), Cell{});
  EXPECT_EQ(screen.CursorRow(), 1);
  EXPECT_FALSE(screen.Shape().Hidden());
  EXPECT_EQ(screen.VideoMode(), 3);
}

TEST_F(ScreenTest, SavedRegionsComeFromTheHeapAndGoBack) {
  screen.WriteText(2, 2, "keep", 0x1F);
  SavedRegion saved = screen.Save({2, 2, 5, 3});
  ASSERT_TRUE(saved);
  EXPECT_EQ(TheHeap().TotalFree(), 64u * 1024 - 16);  // 4x2 cells, 2 bytes each
  screen.Clear(0x07);
  screen.Restore(saved);
  EXPECT_EQ(RowText(screen, 2, 2, 4), "keep");
  EXPECT_EQ(screen.At(2, 5).attr, 0x1F);
  // Column 6 is just right of the saved rectangle, so Restore leaves it as Clear made it.
  EXPECT_EQ(screen.At(2, 6), Cell{});
  saved.Free();
  EXPECT_EQ(TheHeap().TotalFree(), 64u * 1024);
}

TEST_F(ScreenTest, NoCopyWhenTheHeapIsShort) {
  ResetHeap(3999);  // the whole screen needs 4000 bytes
  SavedRegion saved = screen.SaveWhole();
  EXPECT_FALSE(saved);
  screen.WriteText(1, 1, "stays", 0x07);
  // Restoring a region that could not be saved must do nothing, so callers need not test for it
  // first.
  screen.Restore(saved);
  EXPECT_EQ(RowText(screen, 1, 1, 5), "stays");
  // 80 by 24 cells take 3840 bytes, which fit: the failed save has not used up the heap.
  EXPECT_TRUE(screen.Save({1, 1, 80, 24}));
}

class RecordingSound : public Sound {
 public:
  void Tone(int hertz, int milliseconds) override { tones.push_back({hertz, milliseconds}); }
  std::vector<std::pair<int, int>> tones;
};

TEST_F(ScreenTest, TeletypeMovesLikeTheBios) {
  RecordingSound sound;
  SetSound(&sound);
  screen.WriteText(25, 1, std::string(80, ' '), 0x17);
  screen.SetCursor(24, 79);
  // "a" and "b" fill columns 79 and 80 of row 24, and the cursor goes to row 25, column 1. The
  // line feed then scrolls, so "ab" ends on row 23. After "cd" two backspaces move back without
  // erasing, "X" replaces "c", and "d" stays. The bell sounds one tone and leaves the cursor at
  // column 2.
  for (char c : std::string("ab\r\ncd\b\bX\a")) screen.Teletype(static_cast<uint8_t>(c));
  // The sound lives in this test, so the global pointer to it is cleared before it goes.
  SetSound(nullptr);
  // "b" fills column 80 and the cursor wraps; the LF on the bottom row scrolls.
  EXPECT_EQ(RowText(screen, 23, 79, 2), "ab");
  EXPECT_EQ(RowText(screen, 24, 1, 2), "  ");
  EXPECT_EQ(RowText(screen, 25, 1, 3), "Xd ");
  EXPECT_EQ(screen.At(25, 1).attr, 0x17);  // the scrolled-in row keeps the last cell's colour
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 2);
  EXPECT_EQ(sound.tones.size(), 1u);
}

TEST_F(ScreenTest, KnowsWhenTheFoundScreenIsBack) {
  EXPECT_TRUE(screen.ShowsFoundScreen());
  SavedRegion found = screen.SaveWhole();
  SavedRegion part = screen.Save({1, 1, 10, 1});
  screen.WriteText(1, 1, "status", 0x03);
  EXPECT_FALSE(screen.ShowsFoundScreen());
  screen.Restore(part);  // only a part of it: not the screen found
  // The cells are equal to the found ones again here, yet the answer is still no: it does not come
  // from comparing cells.
  EXPECT_FALSE(screen.ShowsFoundScreen());
  screen.WriteText(1, 1, "status", 0x03);
  // Taken right before the whole screen is restored, as these are the cells the screen is expected
  // to have kept.
  std::vector<Cell> before = screen.Cells();
  screen.Restore(found);
  EXPECT_TRUE(screen.ShowsFoundScreen());
  EXPECT_EQ(screen.CellsBeforeFoundScreen(), before);
}

TEST_F(ScreenTest, DumpsInTheQelscreenFormat) {
  // Two rows keep the expected dump short. It has a header with the cursor's column before its
  // row, then the rows as UTF-8 text, then the attributes as two hex digits a cell.
  Screen small(2);
  small.WriteText(1, 1, "A\xCD", 0x8D);
  small.SetCursor(2, 5);
  std::string dump = FormatScreenDump(small);
  std::string attrs = "8D8D", blank;
  for (int i = 2; i < 80; ++i) attrs += "07";
  for (int i = 0; i < 80; ++i) blank += "07";
  std::string expected = "mode 3 cols 80 rows 2 cursor 5 2 visible 1\nA\u2550" +
                         std::string(78, ' ') + "\n" + std::string(80, ' ') + "\n" + attrs + "\n" +
                         blank + "\n";
  EXPECT_EQ(dump, expected);
  small.SetShape(kHiddenCursor);
  // 43 is the length of the header line with its line feed; only the cursor's visibility differs
  // from before.
  EXPECT_EQ(FormatScreenDump(small).substr(0, 43), "mode 3 cols 80 rows 2 cursor 5 2 visible 0\n");
}

TEST_F(ScreenTest, PlainTextDropsTrailingBlanksAndEmptyRows) {
  screen.WriteText(1, 3, "top  ", 0x07);
  screen.WriteText(3, 1, "\xB0x", 0x07);
  // Blanks before the text stay and those after it go. The empty row 2 is kept because text
  // follows it, while rows 4 to 25 are dropped.
  EXPECT_EQ(FormatPlainText(screen.Cells(), 80), "  top\n\n\u2591x\n");
  EXPECT_EQ(FormatPlainText(Screen().Cells(), 80), "");
}

}  // namespace
}  // namespace dos

namespace dos {
namespace {

class CountingObserver : public ScreenObserver {
 public:
  void RowsChanged(const Screen&, int first, int last) override { rows.push_back({first, last}); }
  void CursorChanged(const Screen&) override { ++cursors; }
  std::vector<std::pair<int, int>> rows;
  int cursors = 0;
};

TEST(ScreenUpdateTest, AnUpdateIsToldOnceWhenItEnds) {
  Screen screen;
  CountingObserver observer;
  screen.SetObserver(&observer);
  screen.BeginUpdate();
  screen.WriteText(20, 1, "a", 0x07);
  screen.ScrollUp({1, 19, 80, 25}, 1, 0x07);
  screen.WriteText(22, 5, "b", 0x07);
  screen.SetCursor(22, 6);
  screen.BeginUpdate();  // nested: only the outer end tells
  screen.WriteText(23, 1, "c", 0x07);
  screen.EndUpdate();
  EXPECT_TRUE(observer.rows.empty());
  EXPECT_EQ(observer.cursors, 0);
  screen.EndUpdate();
  // The changes touch row 20, rows 19 to 25, row 22 and row 23. They are told as one range from
  // the lowest to the highest row.
  EXPECT_EQ(observer.rows, (std::vector<std::pair<int, int>>{{19, 25}}));
  screen.BeginUpdate();
  screen.SetCursor(1, 1);
  screen.EndUpdate();
  // Counted over both updates: a cursor call beside the rows call at the end of the first one
  // would make this 2.
  EXPECT_EQ(observer.cursors, 1);
  EXPECT_EQ(observer.rows.size(), 1u);
  // The observer was declared after the screen and so is destroyed first; it is taken off while it
  // still exists.
  screen.SetObserver(nullptr);
}

}  // namespace
}  // namespace dos
