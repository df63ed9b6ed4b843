/*
 * Saves and hides the cursor and sounds the beep; the one saved record is overwritten by each
 * save, so saves do not nest.
 */
#include "fileutil/console.h"

#include "platform/sound.h"

namespace qel {
namespace {

SavedCursor saved;

}  // namespace

void SaveAndHideCursor() {
  dos::Screen& screen = dos::TheScreen();
  saved = {screen.CursorRow(), screen.CursorColumn(), screen.Shape()};
  screen.SetShape(dos::kHiddenCursor);
}

const SavedCursor& SavedCursorState() { return saved; }

void Beep() { dos::Tone(200, 300); }

}  // namespace qel
