// The screen as text: the QELSCREEN dump and the plain text a program
// without a terminal leaves on standard output.
#pragma once

#include <string>
#include <vector>

#include "platform/screen.h"

namespace dos {

// "mode M cols C rows R cursor X Y visible V", the rows' characters as
// UTF-8, then the rows' attributes as hex digits.
std::string FormatScreenDump(const Screen& screen);

// One line per row, trailing blanks removed, trailing empty rows left out.
std::string FormatPlainText(const std::vector<Cell>& cells, int columns);

}  // namespace dos
