// A data-entry form: fields added in order, numbered from 0, shown in a
// window that scrolls over the form's rows. The cursor is in one field at a
// time; leaving a field stores its text in the record and calls the
// post-edit hook, which may cancel the command that left it, choose the
// next field and redraw fields whose record values it changed. The form
// runs until the user accepts or abandons it, or quits it at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/entry_field.h"
#include "forms/form_keys.h"
#include "forms/form_view.h"

namespace qel::forms {

// The form's status after building: 0 when it is ready.
inline constexpr uint16_t kFormReady = 0;
inline constexpr uint16_t kFormWindowOutside = 1;  // the window is not inside the screen
inline constexpr uint16_t kFormFieldOutside = 2;   // a field lies outside the form's rows
inline constexpr uint16_t kFormNoFields = 3;
inline constexpr uint16_t kFormOutOfMemory = 8;  // as DOS counts it

// What the error hook is told: the form kit's unit code and an error code.
inline constexpr uint16_t kFormUnit = 1;
inline constexpr uint16_t kKeyRefused = 1;     // the field does not take this key
inline constexpr uint16_t kValueRejected = 2;  // the text is no value of the field

enum class FormExit { kAccepted, kAbandoned, kQuit, kNoMoreKeys };

class EntryForm;
using PostEditHook = std::function<void(EntryForm&)>;
using ErrorHook = std::function<void(uint16_t unit, uint16_t code, std::string_view message)>;

class EntryForm {
 public:
  // `window` in screen cells; the form has `height` rows.
  EntryForm(dos::Rect window, int height, FormColours colours);
  EntryForm(const EntryForm&) = delete;
  EntryForm& operator=(const EntryForm&) = delete;

  uint16_t Status() const { return status_; }

  // The options the fields added from now on get.
  FieldOptions& NewFieldOptions() { return options_; }
  void SetWrapAround(bool wrap) { wrap_ = wrap; }
  // The key legend; with a second text, the first is shown while typing
  // inserts and the second while it overwrites.
  void SetLegend(std::string_view text, std::string_view whileOverwriting = {});
  void SetPostEditHook(PostEditHook hook) { postEdit_ = std::move(hook); }
  // Without one, a refusal rings the bell (700 Hz, 100 ms).
  void SetErrorHook(ErrorHook hook) { error_ = std::move(hook); }

  // Adds a field of kind F built from the arguments; a field the heap
  // cannot hold sets the status instead.
  template <class F, class... Args>
  void Add(uint16_t helpNumber, Args&&... args) {
    Add(std::make_unique<F>(std::forward<Args>(args)...), helpNumber);
  }
  void Add(std::unique_ptr<EntryField> field, uint16_t helpNumber);
  // Checks the fields against the form's rows; the first Run does it too.
  uint16_t LayOut();

  // Shows the form and runs it from field 0 until it is accepted,
  // abandoned or quit, or no key can come any more. Quitting leaves the
  // field at once: its text is not stored and no hook runs.
  FormExit Run();
  // Puts back what the form covered, and the cursor as it was.
  void Erase();

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  EntryField& Field(int number) { return *fields_.at(static_cast<std::size_t>(number)); }
  int CurrentField() const { return current_; }

  // For the post-edit hook.
  int FieldJustLeft() const { return justLeft_; }
  FormCommand PendingCommand() const { return pending_; }
  void CancelCommand();
  void SetNextField(int number);
  // Draws a field again from its record value.
  void RedrawField(int number);

 private:
  std::optional<FormExit> Leave(FormCommand command);
  int Target(FormCommand command) const;
  void Enter(int number, int scroll);
  void Refuse();
  void ReportError(uint16_t code, std::string_view message);
  void ShowCurrent();
  const std::string& Legend() const;

  FormView view_;
  std::vector<std::unique_ptr<EntryField>> fields_;
  FieldOptions options_;
  bool wrap_ = false;
  std::string legend_, overwritingLegend_;
  PostEditHook postEdit_;
  ErrorHook error_;
  uint16_t status_ = kFormReady;
  bool laidOut_ = false;

  int current_ = 0;
  int justLeft_ = -1;
  FormCommand pending_ = FormCommand::kNone;
  int next_ = 0;
  bool nextChosen_ = false;
  bool insert_ = true;
  bool shown_ = false;  // on screen since the first Run, until Erase
  int startRow_ = 1, startColumn_ = 1;
  dos::CursorShape startShape_;
};

}  // namespace qel::forms
