#include "editor/entry_screen.h"

#include "editor/editor_state.h"
#include "platform/screen.h"

namespace qel::editor {
namespace {

constexpr dos::Rect kWindow{1, 5, 80, 23};
constexpr forms::FormColours kColour{0x1E, 0x17, 0x1E, 0x31, 0x30};
constexpr forms::FormColours kMonochrome{0x0F, 0x07, 0x07, 0x0F, 0x70};
constexpr uint8_t kMonochromeMode = 7;

constexpr const char* kLegend =
    " Tab/Enter/\x18\x19 Field  PgUp/PgDn Page  Ins Insert/Overwrite  F10/Esc Save and end";

}  // namespace

std::unique_ptr<forms::EntryForm> NewEntryScreen(int height) {
  bool mono = dos::TheScreen().VideoMode() == kMonochromeMode;
  auto form = std::make_unique<forms::EntryForm>(kWindow, height, mono ? kMonochrome : kColour);
  form->SetLegend(kLegend);
  forms::FieldOptions& options = form->NewFieldOptions();
  options.bellOnRefusal = true;
  options.clearOnFirstChar = true;
  form->SetWrapAround(true);
  options.insertPushes = false;
  return form;
}

void AddYesNoField(forms::EntryForm& form, std::string_view prompt, int row, bool& value) {
  form.NewFieldOptions().mouseOption = true;
  form.Add<forms::YesNoField>(static_cast<uint16_t>(form.FieldCount() + 1), prompt,
                              forms::FieldPlace{row, 1, kInputColumn, 1}, value);
  form.NewFieldOptions().mouseOption = false;
}

void AddNumberField(forms::EntryForm& form, std::string_view prompt, int row, uint8_t& value) {
  form.Add<forms::ByteField>(static_cast<uint16_t>(form.FieldCount() + 1), prompt,
                             forms::FieldPlace{row, 1, kInputColumn, 1}, value, 0, 255);
}

void RefuseField(forms::EntryForm& form, std::string_view message) {
  ShowFieldError(message);
  form.CancelCommand();
  form.SetNextField(form.FieldJustLeft());
}

}  // namespace qel::editor
