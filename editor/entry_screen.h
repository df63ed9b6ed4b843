// What the two entry screens share: the window below the banner, the
// colours, the key legend, and fields laid out with a 36-character prompt
// at column 1 and the input at column 38. Each field is known by the name
// of its QEL.INI key, and carries the check that runs when the user leaves
// it; a check that fails refuses the field.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/entry_form.h"
#include "forms/fields.h"

namespace qel::editor {

class EntryScreen;
using FieldCheck = std::function<void(EntryScreen&)>;

inline constexpr int kInputColumn = 38;
inline constexpr int kShownWidth = 42;

class EntryScreen {
 public:
  // Rows 5 to 23 over the whole width, no frame, `height` rows of fields;
  // bell on refusal, clear on first character and wrap-around navigation
  // switched on, insert pushes off.
  explicit EntryScreen(int height);

  forms::EntryForm& Form() { return *form_; }

  // A string field as wide as its record field allows, shown at most 42
  // columns wide; `picture` is repeated over its whole length.
  template <std::size_t N>
  void AddString(std::string_view key, std::string_view prompt, int row, char picture,
                 dos::DosString<N>& value, FieldCheck check = {}) {
    int width = std::min<int>(kShownWidth, static_cast<int>(N));
    form_->Add<forms::StringField<N>>(NextHelpNumber(), prompt,
                                      forms::FieldPlace{row, 1, kInputColumn, width},
                                      std::string(N, picture), value);
    Know(key, std::move(check));
  }
  // With the mouse option on for it alone.
  void AddYesNo(std::string_view key, std::string_view prompt, int row, bool& value,
                FieldCheck check = {});
  // One digit, 0 to 255.
  void AddNumber(std::string_view key, std::string_view prompt, int row, uint8_t& value);

  // The number of the field of that key; -1 when there is none.
  int FieldOf(std::string_view key) const;
  // The key of the field just left.
  std::string_view KeyJustLeft() const;
  // Whether the field just left holds what the user typed there.
  bool TypedIntoFieldJustLeft();
  // Runs the check of the field just left.
  void CheckFieldJustLeft();
  void Redraw(std::string_view key) { form_->RedrawField(FieldOf(key)); }

  // A check that fails: the message in the bar, the command that left the
  // field cancelled, the cursor sent to the field of `key` (by default the
  // one just left).
  void Refuse(std::string_view message, std::string_view key = {});

 private:
  uint16_t NextHelpNumber() const { return static_cast<uint16_t>(form_->FieldCount() + 1); }
  void Know(std::string_view key, FieldCheck check);

  struct KnownField {
    std::string key;
    FieldCheck check;
  };
  std::unique_ptr<forms::EntryForm> form_;
  std::vector<KnownField> fields_;
};

}  // namespace qel::editor
