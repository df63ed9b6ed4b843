// QELCFG from start to end: start-up, the banner, the command line, then
// loading, the form and writing, in this order.
#pragma once

#include <string>
#include <vector>

namespace qel::editor {

void InitEditor();
void ShowBanner();
// Chooses common or product mode; the usage text ends the program with
// code 16, a second product with code 32, a name QEL refuses with 255.
void ParseEditorCommandLine(const std::vector<std::string>& params);

[[noreturn]] void RunEditor(const std::vector<std::string>& params);

}  // namespace qel::editor
