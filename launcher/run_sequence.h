// Steps 3 to 15 of a run: the usage check, the command line, the step
// procedures in their fixed order and the normal end.
#pragma once

#include <string>
#include <vector>

namespace qel {

[[noreturn]] void RunSequence(const std::vector<std::string>& params);

// Step 4: the command line into ProductConfig, the name on its status line.
// Ends the run when the name cannot name a product.
void TakeCommandLine(const std::vector<std::string>& params);

}  // namespace qel
