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

}  // namespace qel
