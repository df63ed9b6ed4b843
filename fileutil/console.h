// The cursor and the beep, as both programs use them.
#pragma once

#include "platform/screen.h"

namespace qel {

struct SavedCursor {
  int row = 1, column = 1;
  dos::CursorShape shape;
};

// Records the cursor position and shape, then hides the cursor.
void SaveAndHideCursor();
// What SaveAndHideCursor recorded last.
const SavedCursor& SavedCursorState();

// 200 Hz for 300 ms.
void Beep();

// True when the console fast-output handler (interrupt 29h) lies in the
// first DOS memory block, where the drivers loaded at start-up live.
bool NeedsConsoleHook();
// Decided once, on the first call: when such a driver serves console output,
// its handler is saved. Then `restore` false installs the replacement, which
// prints each character through the video BIOS teletype in attribute 7, and
// `restore` true puts the saved handler back. Without such a driver nothing
// ever changes.
void SetConsoleHook(bool restore);
// The unit's start: the hook's state is undetermined again.
void StartConsoleHook();

}  // namespace qel
