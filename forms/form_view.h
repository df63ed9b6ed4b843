// How a form shows on the screen: its window, the rows of the form that
// are in view, the prompts and fields drawn in their colours, the key
// legend, and the screen under the window kept to be put back.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "forms/entry_field.h"
#include "platform/screen.h"

namespace qel::forms {

struct FormColours {
  uint8_t fill = 0x07;      // the window's empty cells
  uint8_t prompt = 0x07;    // prompts, also while their field is edited
  uint8_t field = 0x07;     // field contents
  uint8_t selected = 0x70;  // the field the cursor is in
  uint8_t legend = 0x70;    // the key legend row
};

class FormView {
 public:
  // `window` in screen cells; `height` rows of the form scroll inside it.
  FormView(dos::Rect window, int height, FormColours colours);

  bool FitsScreen() const;
  int Height() const { return height_; }
  int WindowRows() const { return window_.bottom - window_.top + 1; }
  int Top() const { return top_; }

  // Scrolls so that the form row is in view; true when the view moved.
  bool Show(int row);
  // Scrolls by whole rows, as far as the form reaches.
  bool ScrollBy(int rows);

  // Keeps what is under the window and the legend row, then draws there.
  void Open(std::string_view legend);
  void DrawAll(const std::vector<std::unique_ptr<EntryField>>& fields, int current);
  void DrawField(const EntryField& field, bool current);
  void DrawLegend(std::string_view text);
  void PlaceCursor(const EntryField& field, bool insertMode);
  // Puts back what the window and the legend row covered.
  void Close();

 private:
  bool InView(int row) const { return row >= top_ && row < top_ + WindowRows(); }
  int ScreenRow(int row) const { return window_.top + row - top_; }
  // Writes inside the window only, cut at its right edge.
  void Put(int row, int column, std::string_view text, uint8_t attr);
  int LegendRow() const;

  dos::Rect window_;
  int height_;
  FormColours colours_;
  int top_ = 1;
  dos::SavedRegion underWindow_, underLegend_;
  bool open_ = false;
  std::string legend_;
};

}  // namespace qel::forms
