// The output window of a child program: what its console output does to
// the screen. WindowWriter takes one character at a time, with a cursor of
// its own that never leaves the window and the window's attribute for every
// cell it writes. ConsoleStream turns the bytes a host child writes to its
// terminal into those characters: UTF-8 text becomes code page 437, a
// cursor position request (ESC [ row ; col H or f, screen rows and columns)
// sets the cursor, clamped into the window, and every other control
// sequence is consumed without drawing, also when it arrives in pieces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace dos {

class WindowWriter {
 public:
  // The cursor starts at (row, column), clamped into the window.
  WindowWriter(const Rect& window, uint8_t attr, int row, int column);

  // Bell: nothing. Backspace: one column left with a blank written there,
  // unless at the left edge. Tab: blanks up to the next column a multiple of
  // 8 from the left edge. Line feed: one row down, or the window scrolls up
  // on its bottom row. Carriage return: to the left edge. Anything else is
  // written at the cursor, which moves right and, past the right edge, to
  // the start of the next row.
  void Put(Screen& screen, uint8_t ch);
  // Sets the cursor (video service 02h), clamped into the window.
  void MoveTo(int row, int column);
  // From now on each row that scrolls out of the window is appended to
  // `lines` as text (code page 437, trailing blanks removed).
  void KeepScrolledOut(std::vector<std::string>* lines) { scrolledOut_ = lines; }

  int Row() const { return row_; }
  int Column() const { return column_; }
  const Rect& Window() const { return window_; }

 private:
  void Write(Screen& screen, uint8_t ch);
  void LineFeed(Screen& screen);

  Rect window_;
  uint8_t attr_;
  int row_, column_;
  std::vector<std::string>* scrolledOut_ = nullptr;
};

// A row of the window as text: code page 437, trailing blanks removed.
std::string WindowRowText(const Screen& screen, const Rect& window, int row);

class ConsoleStream {
 public:
  // Draws the bytes through the writer; a sequence cut short at the end is
  // finished by the next call.
  void Feed(std::string_view bytes, Screen& screen, WindowWriter& writer);

 private:
  enum class State { kText, kEscape, kEscapeIntermediate, kCsi, kString, kStringEscape };

  void Text(uint8_t byte, Screen& screen, WindowWriter& writer);
  void FlushUtf8(Screen& screen, WindowWriter& writer);
  void Control(uint8_t byte, Screen& screen, WindowWriter& writer);
  void EndCsi(uint8_t final, WindowWriter& writer);

  State state_ = State::kText;
  std::string utf8_;  // the bytes of a character not yet complete
  int utf8Length_ = 0;
  std::string csi_;  // parameter and intermediate bytes of a CSI sequence
};

}  // namespace dos
