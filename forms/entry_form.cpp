/*
 * Runs a form as a loop that reads a key, turns it into a meaning and redraws the current field.
 * Editing keys go to the field; commands other than quit go through Leave, which stores the text,
 * works out a target, lets the hook change it and then ends the form or calls Enter. Setup
 * failures collect in status_, and Run refuses to start unless it is kFormReady.
 */
#include "forms/entry_form.h"

#include "platform/keyboard.h"
#include "platform/sound.h"

namespace qel::forms {

EntryForm::EntryForm(dos::Rect window, int height, FormColours colours)
    : view_(window, height, colours) {
  if (!view_.FitsScreen()) status_ = kFormWindowOutside;
}

void EntryForm::SetLegend(std::string_view text, std::string_view whileOverwriting) {
  legend_ = text;
  overwritingLegend_ = whileOverwriting;
}

void EntryForm::Add(std::unique_ptr<EntryField> field, uint16_t helpNumber) {
  if (!field->Attach(options_, helpNumber)) {
    // The first failure is the one reported. The field is not added, so it is destroyed on return.
    if (status_ == kFormReady) status_ = kFormOutOfMemory;
    return;
  }
  fields_.push_back(std::move(field));
}

uint16_t EntryForm::LayOut() {
  laidOut_ = true;
  // An earlier failure, from the constructor or Add, is returned before the fields are looked at.
  if (status_ != kFormReady) return status_;
  if (fields_.empty()) return status_ = kFormNoFields;
  for (const auto& field : fields_) {
    const FieldPlace& place = field->Place();
    if (place.row < 1 || place.row > view_.Height()) return status_ = kFormFieldOutside;
  }
  return status_;
}

FormExit EntryForm::Run() {
  if (!laidOut_) LayOut();
  if (status_ != kFormReady) return FormExit::kAbandoned;
  // The cursor is recorded only when the form is not yet on screen, so a second Run before Erase
  // does not replace the state that Erase puts back.
  if (!shown_) {
    dos::Screen& screen = dos::TheScreen();
    startRow_ = screen.CursorRow();
    startColumn_ = screen.CursorColumn();
    startShape_ = screen.Shape();
    shown_ = true;
  }
  view_.Open(Legend());
  // Set before Enter, so that Enter finds no previous field to redraw from an earlier run.
  current_ = 0;
  Enter(0, 0);
  view_.DrawAll(fields_, current_);
  ShowCurrent();
  for (;;) {
    std::optional<dos::PcKey> key = dos::ReadKey();
    if (!key) return FormExit::kNoMoreKeys;
    KeyMeaning meaning = MeaningOf(*key);
    EntryField& field = Field(current_);
    switch (meaning.kind) {
      case KeyMeaning::Kind::kEdit:
        if (!field.Edit(meaning.edit, static_cast<char>(key->ch), insert_)) Refuse();
        break;
      case KeyMeaning::Kind::kToggleInsert:
        insert_ = !insert_;
        break;
      case KeyMeaning::Kind::kUnknown:
        Refuse();
        break;
      case KeyMeaning::Kind::kCommand:
        // Quitting bypasses Leave: the current field's edited text is not stored and the hook does
        // not run.
        if (meaning.command == FormCommand::kQuit) return FormExit::kQuit;
        if (std::optional<FormExit> exit = Leave(meaning.command)) return *exit;
        break;
    }
    ShowCurrent();
  }
}

void EntryForm::Erase() {
  if (!shown_) return;
  shown_ = false;
  view_.Close();
  dos::Screen& screen = dos::TheScreen();
  screen.SetCursor(startRow_, startColumn_);
  screen.SetShape(startShape_);
}

// The field's text goes into the record first; the hook then judges the
// record and may keep the cursor where it is.
std::optional<FormExit> EntryForm::Leave(FormCommand command) {
  // A refused text keeps the cursor in the field whatever the command, abandoning included, and
  // the hook is not called.
  EntryField& field = Field(current_);
  if (!field.EndEdit()) {
    ReportError(kValueRejected, "Value not accepted");
    return std::nullopt;
  }
  // These are set before the hook runs, because CancelCommand and SetNextField work by changing
  // them. The code below must therefore read pending_ and next_, not the command passed in.
  justLeft_ = current_;
  pending_ = command;
  next_ = Target(command);
  nextChosen_ = false;
  view_.DrawField(field, false);
  if (postEdit_) postEdit_(*this);
  if (pending_ == FormCommand::kAccept) return FormExit::kAccepted;
  if (pending_ == FormCommand::kAbandon) return FormExit::kAbandoned;
  int scroll = pending_ == FormCommand::kPageDown ? view_.WindowRows()
               : pending_ == FormCommand::kPageUp ? -view_.WindowRows()
                                                  : 0;
  Enter(next_, scroll);
  return std::nullopt;
}

int EntryForm::Target(FormCommand command) const {
  int last = FieldCount() - 1;
  auto rowOf = [this](int n) { return fields_[static_cast<std::size_t>(n)]->Place().row; };
  int row = rowOf(current_);
  int page = view_.WindowRows();
  switch (command) {
    case FormCommand::kNextField:
      return current_ < last ? current_ + 1 : wrap_ ? 0 : last;
    case FormCommand::kPrevField:
      return current_ > 0 ? current_ - 1 : wrap_ ? last : 0;
    case FormCommand::kFirstField:
      return 0;
    case FormCommand::kLastField:
      return last;
    case FormCommand::kPageDown:
      // Takes the first later field at least a window's height further down: from row 3 with 10
      // window rows, fields on rows 12 and 20 give the one on row 20. With none that far, the last
      // field is taken.
      for (int n = current_ + 1; n <= last; ++n)
        if (rowOf(n) >= row + page) return n;
      return last;
    case FormCommand::kPageUp:
      for (int n = current_ - 1; n >= 0; --n)
        if (rowOf(n) <= row - page) return n;
      return 0;
    default:
      return current_;
  }
}

void EntryForm::Enter(int number, int scroll) {
  int previous = current_;
  current_ = number;
  EntryField& field = Field(current_);
  // Entering starts the edit afresh from the record, even when the cursor stays in the same field,
  // so changes the hook made to the record show up.
  field.BeginEdit();
  bool moved = view_.ScrollBy(scroll);
  // Show comes first in the expression because after a scroll the || would otherwise skip it, and
  // the field's row might stay out of view.
  moved = view_.Show(field.Place().row) || moved;
  if (moved) {
    view_.DrawAll(fields_, current_);
  } else {
    // Without scrolling only two fields can look different: the one left and the one entered.
    if (previous != current_) view_.DrawField(Field(previous), false);
    view_.DrawField(field, true);
  }
}

void EntryForm::CancelCommand() {
  pending_ = FormCommand::kNone;
  // A field picked with SetNextField survives the cancel, so the hook may make the two calls in
  // either order.
  if (!nextChosen_) next_ = current_;
}

void EntryForm::SetNextField(int number) {
  if (number < 0 || number >= FieldCount()) return;
  next_ = number;
  nextChosen_ = true;
}

void EntryForm::RedrawField(int number) {
  if (number < 0 || number >= FieldCount()) return;
  view_.DrawField(Field(number), false);
}

void EntryForm::Refuse() {
  // Without the option the key is dropped silently.
  if (Field(current_).Options().bellOnRefusal) ReportError(kKeyRefused, "Key not accepted here");
}

void EntryForm::ReportError(uint16_t code, std::string_view message) {
  // An installed handler replaces the tone; it is not sounded as well.
  if (error_)
    error_(kFormUnit, code, message);
  else
    dos::Tone(700, 100);
}

void EntryForm::ShowCurrent() {
  EntryField& field = Field(current_);
  view_.DrawField(field, true);
  std::string note = field.Note();
  // A field's note takes the legend's place, and the legend returns once the note is empty.
  view_.DrawLegend(note.empty() ? Legend() : note);
  view_.PlaceCursor(field, insert_);
}

const std::string& EntryForm::Legend() const {
  // The overwriting text is used only when inserting is off and such a text was given.
  return insert_ || overwritingLegend_.empty() ? legend_ : overwritingLegend_;
}

}  // namespace qel::forms
