/*
 * Imitates console output on the screen object: characters are placed one at a time from the
 * current cursor position, with wrapping and scrolling worked out here.
 */
#include "editor/standard_output.h"

#include "platform/screen.h"

namespace qel::editor {
namespace {

void NextRow(dos::Screen& screen, int& row) {
  if (++row <= screen.Rows()) return;
  screen.ScrollUp(screen.Whole(), 1, screen.TextAttr());
  row = screen.Rows();
}

}  // namespace

void SetTextColor(uint8_t color) {
  dos::Screen& screen = dos::TheScreen();
  // The high four bits hold the background: attribute 0x1F with colour 14 gives 0x1E.
  screen.SetTextAttr(static_cast<uint8_t>((screen.TextAttr() & 0xF0) | (color & 0x0F)));
}

void WriteOutput(std::string_view cp437) {
  dos::Screen& screen = dos::TheScreen();
  int row = screen.CursorRow(), column = screen.CursorColumn();
  for (char c : cp437) {
    if (c == '\r') {
      column = 1;
    } else if (c == '\n') {
      NextRow(screen, row);
    } else {
      screen.WriteText(row, column, std::string_view(&c, 1), screen.TextAttr());
      // Wraps as soon as the last column is filled, so on 80 columns a text of exactly 80
      // characters followed by a line end leaves an empty row.
      if (++column > screen.Columns()) {
        column = 1;
        NextRow(screen, row);
      }
    }
  }
  screen.SetCursor(row, column);
}

void WriteLine(std::string_view cp437) {
  WriteOutput(cp437);
  WriteOutput("\r\n");
}

}  // namespace qel::editor
