// Writing the records back into QEL.INI, changing only the lines it must:
// a key found in its section gets its new value, a missing one is added at
// the end of its section (a missing section at the end of the file). A file
// that does not exist is created first. Both end the program.
#pragma once

namespace qel::editor {

[[noreturn]] void SaveCommonSettings();
[[noreturn]] void SaveProductSettings();
// Ends with code 0, QEL.INI untouched, saying so.
[[noreturn]] void LeaveUnsaved();

}  // namespace qel::editor
