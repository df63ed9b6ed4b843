/*
 * Turns screen cells into UTF-8 text. The full dump has a header line, then the characters of each
 * row, then the attributes of each row, so both blocks have one line per screen row. The plain
 * form takes bare cells and leaves out attributes and trailing blanks.
 */
#include "platform/screen_dump.h"

#include "platform/cp437.h"

namespace dos {

std::string FormatScreenDump(const Screen& screen) {
  std::string out = "mode " + std::to_string(screen.VideoMode()) + " cols " +
                    std::to_string(screen.Columns()) + " rows " + std::to_string(screen.Rows()) +
                    " cursor " + std::to_string(screen.CursorColumn()) + " " +
                    std::to_string(screen.CursorRow()) + " visible " +
                    (screen.Shape().Hidden() ? "0" : "1") + "\n";
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int column = 1; column <= screen.Columns(); ++column)
      AppendUtf8(out, Cp437ToUnicode(screen.At(row, column).ch));
    out += '\n';
  }
  static const char kHex[] = "0123456789ABCDEF";
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int column = 1; column <= screen.Columns(); ++column) {
      uint8_t attr = screen.At(row, column).attr;
      // Two hex digits a cell, high half first: attribute 0x1E gives 1E.
      out += kHex[attr >> 4];
      out += kHex[attr & 15];
    }
    out += '\n';
  }
  return out;
}

std::string FormatPlainText(const std::vector<Cell>& cells, int columns) {
  std::string out;
  std::size_t keep = 0;  // length of out up to the last row with text
  // The width is also the step, so it must be above 0. Cells short of a full row at the end are
  // left out.
  for (std::size_t start = 0; start + columns <= cells.size(); start += columns) {
    std::size_t end = start + columns;
    while (end > start && (cells[end - 1].ch == ' ' || cells[end - 1].ch == 0)) --end;
    for (std::size_t i = start; i < end; ++i) AppendUtf8(out, Cp437ToUnicode(cells[i].ch));
    out += '\n';
    if (end > start) keep = out.size();
  }
  // Drops blank rows after the last text but keeps those between.
  out.resize(keep);
  return out;
}

}  // namespace dos
