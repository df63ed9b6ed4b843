#include "forms/form_keys.h"

namespace qel::forms {
namespace {

using Kind = KeyMeaning::Kind;

struct ExtendedKey {
  uint8_t scan;
  KeyMeaning meaning;
};

// Keys with no character, by scan code.
constexpr ExtendedKey kExtendedKeys[] = {
    {0x0F, {Kind::kCommand, FormCommand::kPrevField}},   // Shift-Tab
    {0x48, {Kind::kCommand, FormCommand::kPrevField}},   // Up
    {0x50, {Kind::kCommand, FormCommand::kNextField}},   // Down
    {0x51, {Kind::kCommand, FormCommand::kPageDown}},    // PgDn
    {0x49, {Kind::kCommand, FormCommand::kPageUp}},      // PgUp
    {0x84, {Kind::kCommand, FormCommand::kFirstField}},  // Ctrl-PgUp
    {0x76, {Kind::kCommand, FormCommand::kLastField}},   // Ctrl-PgDn
    {0x44, {Kind::kCommand, FormCommand::kAccept}},      // F10
    {0x2D, {Kind::kCommand, FormCommand::kQuit}},        // Alt-X
    {0x4B, {Kind::kEdit, FormCommand::kNone, EditKey::kLeft}},
    {0x4D, {Kind::kEdit, FormCommand::kNone, EditKey::kRight}},
    {0x47, {Kind::kEdit, FormCommand::kNone, EditKey::kHome}},
    {0x4F, {Kind::kEdit, FormCommand::kNone, EditKey::kEnd}},
    {0x73, {Kind::kEdit, FormCommand::kNone, EditKey::kWordLeft}},
    {0x74, {Kind::kEdit, FormCommand::kNone, EditKey::kWordRight}},
    {0x53, {Kind::kEdit, FormCommand::kNone, EditKey::kDelete}},
    {0x52, {Kind::kToggleInsert}},
};

}  // namespace

KeyMeaning MeaningOf(dos::PcKey key) {
  switch (key.ch) {
    case 0:
      for (const ExtendedKey& extended : kExtendedKeys)
        if (extended.scan == key.scan) return extended.meaning;
      return {};
    case 13:
      return {Kind::kCommand, FormCommand::kNextField};
    case 9:
      return {Kind::kCommand, FormCommand::kNextField};
    case 10:  // Ctrl-Enter
      return {Kind::kCommand, FormCommand::kAccept};
    case 27:
      return {Kind::kCommand, FormCommand::kAbandon};
    case 8:
      return {Kind::kEdit, FormCommand::kNone, EditKey::kBackspace};
  }
  if (key.ch < 32 || key.ch == 127) return {};
  return {Kind::kEdit, FormCommand::kNone, EditKey::kCharacter};
}

}  // namespace qel::forms
