#include "forms/form_view.h"

#include <algorithm>

namespace qel::forms {
namespace {

constexpr int kLegendRow = 25;
constexpr dos::CursorShape kInsertCursor{6, 7};     // an underline
constexpr dos::CursorShape kOverwriteCursor{0, 7};  // a block

}  // namespace

FormView::FormView(dos::Rect window, int height, FormColours colours)
    : window_(window), height_(height), colours_(colours) {}

bool FormView::FitsScreen() const {
  const dos::Screen& screen = dos::TheScreen();
  return window_.left >= 1 && window_.top >= 1 && window_.left <= window_.right &&
         window_.top <= window_.bottom && window_.right <= screen.Columns() &&
         window_.bottom <= screen.Rows();
}

bool FormView::Show(int row) {
  if (InView(row)) return false;
  return ScrollBy(row < top_ ? row - top_ : row - (top_ + WindowRows() - 1));
}

bool FormView::ScrollBy(int rows) {
  int last = std::max(1, height_ - WindowRows() + 1);
  int top = std::clamp(top_ + rows, 1, last);
  if (top == top_) return false;
  top_ = top;
  return true;
}

// Row 25, or the last row of a shorter screen when it lies below the window.
int FormView::LegendRow() const {
  int row = std::min(kLegendRow, dos::TheScreen().Rows());
  return row > window_.bottom ? row : 0;
}

void FormView::Open(std::string_view legend) {
  dos::Screen& screen = dos::TheScreen();
  if (!open_) {
    underWindow_ = screen.Save(window_);
    if (int row = LegendRow()) underLegend_ = screen.Save({1, row, screen.Columns(), row});
    open_ = true;
  }
  legend_ = legend;
  DrawLegend(legend_);
}

void FormView::DrawAll(const std::vector<std::unique_ptr<EntryField>>& fields, int current) {
  dos::Screen& screen = dos::TheScreen();
  std::string blank(static_cast<std::size_t>(window_.right - window_.left + 1), ' ');
  for (int row = window_.top; row <= window_.bottom; ++row)
    screen.WriteText(row, window_.left, blank, colours_.fill);
  for (std::size_t n = 0; n < fields.size(); ++n) {
    const EntryField& field = *fields[n];
    if (!InView(field.Place().row)) continue;
    Put(field.Place().row, field.Place().promptColumn, field.Prompt(), colours_.prompt);
    DrawField(field, static_cast<int>(n) == current);
  }
}

void FormView::DrawField(const EntryField& field, bool current) {
  if (!InView(field.Place().row)) return;
  Put(field.Place().row, field.Place().column, current ? field.ShownWhileEditing() : field.Shown(),
      current ? colours_.selected : colours_.field);
}

void FormView::DrawLegend(std::string_view text) {
  int row = LegendRow();
  if (!row) return;
  dos::Screen& screen = dos::TheScreen();
  screen.WriteText(row, 1, FitTo(text, screen.Columns()), colours_.legend);
}

void FormView::PlaceCursor(const EntryField& field, bool insertMode) {
  dos::Screen& screen = dos::TheScreen();
  if (!InView(field.Place().row)) return;
  screen.SetCursor(ScreenRow(field.Place().row),
                   window_.left + field.Place().column - 1 + field.CursorCell());
  screen.SetShape(insertMode ? kInsertCursor : kOverwriteCursor);
}

void FormView::Put(int row, int column, std::string_view text, uint8_t attr) {
  int left = window_.left + column - 1;
  int room = window_.right - left + 1;
  if (room <= 0 || !InView(row)) return;
  dos::TheScreen().WriteText(ScreenRow(row), left, text.substr(0, static_cast<std::size_t>(room)),
                             attr);
}

// Without a copy (the heap was short) the window and the legend are blanked.
void FormView::Close() {
  if (!open_) return;
  dos::Screen& screen = dos::TheScreen();
  if (underWindow_)
    screen.Restore(underWindow_);
  else
    screen.ScrollUp(window_, 0, 0x07);
  if (int row = LegendRow()) {
    if (underLegend_)
      screen.Restore(underLegend_);
    else
      screen.ScrollUp({1, row, screen.Columns(), row}, 0, 0x07);
  }
  underWindow_.Free();
  underLegend_.Free();
  open_ = false;
}

}  // namespace qel::forms
