// A field of a data-entry form: its place, its options, and its value and
// editing rules. The field knows nothing of the form around it: it turns
// the record's value into text, edits that text key by key, and stores it
// back when the form leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "forms/edit_buffer.h"

namespace qel::forms {

// Options a form sets before it adds a field; they stay with the field.
struct FieldOptions {
  bool bellOnRefusal = false;     // a refused keystroke rings the error bell
  bool clearOnFirstChar = false;  // a character typed first replaces the old text
  bool insertPushes = false;      // inserting into a full field drops its last character
  bool mouseOption = false;       // a click is a command of the form's own
};

// Rows and columns counted inside the form from 1.
struct FieldPlace {
  int row = 1;
  int promptColumn = 1;
  int column = 1;  // where the input area starts
  int width = 1;   // columns the input area shows
};

// What a key does inside a field.
enum class EditKey {
  kCharacter,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kWordLeft,
  kWordRight,
  kBackspace,
  kDelete,
};

class EntryField {
 public:
  EntryField(std::string_view prompt, FieldPlace place, std::size_t maxLength);
  virtual ~EntryField() = default;
  EntryField(const EntryField&) = delete;
  EntryField& operator=(const EntryField&) = delete;

  const std::string& Prompt() const { return prompt_; }
  const FieldPlace& Place() const { return place_; }
  std::size_t MaxLength() const { return maxLength_; }
  const FieldOptions& Options() const { return options_; }
  uint16_t HelpNumber() const { return helpNumber_; }

  // The form gives the field its options and help number and the buffer
  // it is edited in; false when the heap cannot hold the buffer.
  bool Attach(const FieldOptions& options, uint16_t helpNumber);

  // The record's value as shown while the cursor is elsewhere: exactly
  // Width() characters.
  std::string Shown() const;

  // Editing. BeginEdit takes the record's value into the buffer; Edit
  // answers false for a key the field refuses; EndEdit stores what was
  // edited and answers false when the text is no value of the field (the
  // text stays for the user to mend).
  void BeginEdit();
  bool Edit(EditKey key, char typed, bool insertMode);
  bool EndEdit();
  bool Edited() const { return edited_; }
  // True from an EndEdit that stored what the user typed to the next
  // BeginEdit: the record holds the user's own text.
  bool Typed() const { return typed_; }
  std::string_view Text() const { return buffer_.Text(); }
  std::size_t Cursor() const { return cursor_; }
  // The Width() characters shown from the scroll offset on.
  std::string ShownWhileEditing() const;
  // The cell of the input area the cursor is on, from 0.
  int CursorCell() const;

  // A line about the value for the key legend while the field is edited;
  // empty when there is nothing to say.
  virtual std::string Note() const { return {}; }

 protected:
  // The record's value as text.
  virtual std::string Format() const = 0;
  // Puts the text into the record; false when it is no value of the field.
  virtual bool Store(std::string_view text) = 0;
  // The character the picture makes of a typed one at a position, or none.
  virtual std::optional<char> Filter(char typed, std::size_t position) const = 0;
  // False for a field that always holds a character (yes/no).
  virtual bool MayShrink() const { return true; }

 private:
  bool TypeCharacter(char typed, bool insertMode);
  bool Delete(std::size_t at);
  void MoveTo(std::size_t position);
  void FollowCursor();

  std::string prompt_;
  FieldPlace place_;
  std::size_t maxLength_;
  FieldOptions options_;
  uint16_t helpNumber_ = 0;
  EditBuffer buffer_;
  std::size_t cursor_ = 0;  // 0 to the text's length
  std::size_t offset_ = 0;  // the first character shown
  bool fresh_ = false;      // no key has been typed since the field was entered
  bool edited_ = false;
  bool typed_ = false;
};

// Pads or cuts a text to exactly `width` characters.
std::string FitTo(std::string_view text, int width);

}  // namespace qel::forms
