// The editor's standard output: text written at the cursor in the current
// text colour, the way a DOS program's writes reach the console. A line end
// is CR LF; the screen scrolls up when the cursor passes its last row.
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::editor {

// Sets the foreground colour (0-15) of the text attribute, keeping the
// background.
void SetTextColor(uint8_t color);

void WriteOutput(std::string_view cp437);
// The text, then a line end.
void WriteLine(std::string_view cp437 = {});

}  // namespace qel::editor
