// The console output of a line-mode program: DOS's writes to the standard
// output and standard error handles. The bytes go to the host's streams as
// they are, and are teletyped onto the screen too (a line feed as CR LF), so
// that the QELSCREEN dump shows the last screenful, as on a DOS machine.
#pragma once

#include <string_view>

namespace dos {

void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

}  // namespace dos
