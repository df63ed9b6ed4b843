// The standard keys of a data-entry form: which key moves between fields,
// ends the form, or edits inside the field.
#pragma once

#include <optional>

#include "forms/entry_field.h"
#include "platform/key_decoder.h"

namespace qel::forms {

enum class FormCommand {
  kNone,
  kNextField,   // Enter, Tab, Down
  kPrevField,   // Shift-Tab, Up
  kPageDown,    // PgDn
  kPageUp,      // PgUp
  kFirstField,  // Ctrl-PgUp
  kLastField,   // Ctrl-PgDn
  kAccept,      // F10, Ctrl-Enter
  kAbandon,     // Esc
  kQuit,        // Alt-X: the form ends at once, the field left as it is
};

struct KeyMeaning {
  enum class Kind { kCommand, kEdit, kToggleInsert, kUnknown } kind = Kind::kUnknown;
  FormCommand command = FormCommand::kNone;
  EditKey edit = EditKey::kCharacter;
};

KeyMeaning MeaningOf(dos::PcKey key);

}  // namespace qel::forms
