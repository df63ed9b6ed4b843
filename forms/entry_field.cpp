/*
 * Edits one field's text between BeginEdit, which fills the buffer from Format, and EndEdit, which
 * hands it to Store. Edit moves the cursor or changes the buffer for one key, and the drawing
 * methods then read the buffer through the scroll offset. Attach must have succeeded first, since
 * the editing code counts on a buffer of at least one character.
 */
#include "forms/entry_field.h"

#include <algorithm>

namespace qel::forms {
namespace {

// Words for Ctrl-Left and Ctrl-Right: runs of characters between blanks and
// path separators.
bool Separates(char c) { return c == ' ' || c == '\\' || c == '/'; }

}  // namespace

std::string FitTo(std::string_view text, int width) {
  std::string fitted(text.substr(0, static_cast<std::size_t>(width)));
  fitted.resize(static_cast<std::size_t>(width), ' ');
  return fitted;
}

// The lower bound of 1 keeps maxLength_ - 1, used for the cursor's cell, from wrapping below zero.
EntryField::EntryField(std::string_view prompt, FieldPlace place, std::size_t maxLength)
    : prompt_(prompt), place_(place), maxLength_(std::clamp<std::size_t>(maxLength, 1, 255)) {}

bool EntryField::Attach(const FieldOptions& options, uint16_t helpNumber) {
  options_ = options;
  helpNumber_ = helpNumber;
  return buffer_.Allocate(maxLength_);
}

std::string EntryField::Shown() const { return FitTo(Format(), place_.width); }

void EntryField::BeginEdit() {
  buffer_.Assign(Format());
  cursor_ = offset_ = 0;
  fresh_ = true;
  edited_ = typed_ = false;
}

// Unedited text is not stored, so merely passing through a field leaves the record alone. After a
// refusal edited_ stays set, and the next EndEdit tries the text again.
bool EntryField::EndEdit() {
  fresh_ = false;
  if (!edited_) return true;
  if (!Store(buffer_.Text())) return false;
  edited_ = false;
  typed_ = true;
  return true;
}

bool EntryField::Edit(EditKey key, char typed, bool insertMode) {
  bool first = fresh_;
  fresh_ = false;
  std::size_t length = buffer_.size();
  switch (key) {
    case EditKey::kCharacter:
      // The character is tested before the old text is cleared, so a refused key does not wipe the
      // field.
      if (first && options_.clearOnFirstChar && Filter(typed, 0)) {
        buffer_.Assign("");
        MoveTo(0);
        edited_ = true;
      }
      return TypeCharacter(typed, insertMode);
    case EditKey::kLeft:
      if (cursor_ > 0) MoveTo(cursor_ - 1);
      return true;
    case EditKey::kRight:
      if (cursor_ < length) MoveTo(cursor_ + 1);
      return true;
    case EditKey::kHome:
      MoveTo(0);
      return true;
    case EditKey::kEnd:
      MoveTo(length);
      return true;
    case EditKey::kWordLeft: {
      std::string_view text = buffer_.Text();
      // Separators just left of the cursor are skipped first, then the word. In "C:\QEL\DEMO" the
      // cursor goes from 11 to 7, then to 3.
      std::size_t at = cursor_;
      while (at > 0 && Separates(text[at - 1])) --at;
      while (at > 0 && !Separates(text[at - 1])) --at;
      MoveTo(at);
      return true;
    }
    case EditKey::kWordRight: {
      std::string_view text = buffer_.Text();
      std::size_t at = cursor_;
      while (at < length && !Separates(text[at])) ++at;
      while (at < length && Separates(text[at])) ++at;
      MoveTo(at);
      return true;
    }
    case EditKey::kBackspace:
      // Nothing is left to remove here; the key is refused only in a field that may not shrink.
      if (cursor_ == 0) return MayShrink();
      if (!Delete(cursor_ - 1)) return false;
      MoveTo(cursor_ - 1);
      return true;
    case EditKey::kDelete:
      return cursor_ < length ? Delete(cursor_) : MayShrink();
  }
  return false;
}

// A field of one character takes every accepted character as its value;
// longer ones insert or overwrite at the cursor. Past the end of a full
// field the cursor shows on the last cell, and typing acts there.
bool EntryField::TypeCharacter(char typed, bool insertMode) {
  std::size_t length = buffer_.size();
  // In a full field of 5 with the cursor at 5, typing acts on position 4, the last character.
  std::size_t at = buffer_.Full() ? std::min(cursor_, length - 1) : cursor_;
  std::optional<char> c = Filter(typed, at);
  if (!c) return false;
  if (maxLength_ == 1) {
    buffer_.Assign(std::string_view(&*c, 1));
    edited_ = true;
    MoveTo(0);
    return true;
  }
  if (insertMode) {
    // Without insertPushes a full field refuses the key; with it, Insert drops the last character.
    if (buffer_.Full() && !options_.insertPushes) return false;
    buffer_.Insert(at, *c);
  } else if (at < length) {
    buffer_.Put(at, *c);
  } else {
    buffer_.Insert(at, *c);
  }
  edited_ = true;
  MoveTo(at + 1);
  return true;
}

bool EntryField::Delete(std::size_t at) {
  if (!MayShrink()) return false;
  buffer_.Erase(at);
  edited_ = true;
  // The cursor has not moved yet; for Backspace, Edit moves it afterwards.
  FollowCursor();
  return true;
}

void EntryField::MoveTo(std::size_t position) {
  cursor_ = std::min(position, buffer_.size());
  FollowCursor();
}

// Scrolls the text so that the cursor's cell is in view. Past the last
// character of a full field the cursor stays on that character's cell.
void EntryField::FollowCursor() {
  std::size_t width = static_cast<std::size_t>(place_.width);
  std::size_t cell = std::min(cursor_, maxLength_ - 1);
  if (cell < offset_) offset_ = cell;
  // Scrolls just far enough to put the cell in the last column: with width 10 and offset 0, cell
  // 12 gives offset 3, and CursorCell then answers 9.
  if (cell >= offset_ + width) offset_ = cell - width + 1;
}

std::string EntryField::ShownWhileEditing() const {
  std::string_view text = buffer_.Text();
  return FitTo(offset_ < text.size() ? text.substr(offset_) : std::string_view(), place_.width);
}

int EntryField::CursorCell() const {
  return static_cast<int>(std::min(cursor_, maxLength_ - 1) - offset_);
}

}  // namespace qel::forms
