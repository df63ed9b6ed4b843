// The keyboard: PC keys from the terminal through a type-ahead buffer, and
// the keys QELKEYS types before any key is read from the terminal.
#pragma once

#include <optional>
#include <vector>

#include "platform/key_decoder.h"

namespace dos {

// True when a key is waiting to be read.
bool KeyPressed();

// The next key, waiting for one. None when no key can ever come: the
// QELKEYS keys are used up and there is no terminal to type on.
std::optional<PcKey> ReadKey();

// True when ReadKey would answer none.
bool NoMoreKeyboard();

// Empties the type-ahead buffer. QELKEYS keys not yet typed stay.
void DiscardTypeAhead();

// Puts a key into the type-ahead buffer, as typing it would (the buffer
// holds 15 keys; more are lost, as on a PC).
void TypeAhead(PcKey key);

// Sets what QELKEYS types (start-up and tests).
void SetTypedKeys(std::vector<PcKey> keys);

}  // namespace dos
