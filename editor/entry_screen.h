// What the two entry screens share: the window below the banner, the
// colours, the key legend, the check that refuses a field, and fields laid
// out with a 36-character prompt at column 1 and the input at column 38.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "forms/entry_form.h"
#include "forms/fields.h"

namespace qel::editor {

// Rows 5 to 23 over the whole width, no frame, `height` rows of fields;
// bell on refusal, clear on first character and wrap-around navigation
// switched on, insert pushes off.
std::unique_ptr<forms::EntryForm> NewEntryScreen(int height);

inline constexpr int kInputColumn = 38;
inline constexpr int kShownWidth = 42;

// A string field as wide as its record field allows, shown at most 42
// columns wide; `picture` is repeated over its whole length.
template <std::size_t N>
void AddStringField(forms::EntryForm& form, std::string_view prompt, int row, char picture,
                    dos::DosString<N>& value) {
  int width = std::min<int>(kShownWidth, static_cast<int>(N));
  form.Add<forms::StringField<N>>(static_cast<uint16_t>(form.FieldCount() + 1), prompt,
                                  forms::FieldPlace{row, 1, kInputColumn, width},
                                  std::string(N, picture), value);
}

// With the mouse option on for it alone.
void AddYesNoField(forms::EntryForm& form, std::string_view prompt, int row, bool& value);

// One digit, 0 to 255.
void AddNumberField(forms::EntryForm& form, std::string_view prompt, int row, uint8_t& value);

// A check that fails: the message in the bar, the command that left the
// field cancelled, the cursor sent back to the field.
void RefuseField(forms::EntryForm& form, std::string_view message);

}  // namespace qel::editor
