// The spine of a run: the usage check, the command line, the steps in their
// fixed order and the end.
#pragma once

#include <string>
#include <vector>

namespace qel {

[[noreturn]] void RunSequence(const std::vector<std::string>& params);

// The command line into ProductConfig, the name on its status line. Ends the
// run when the name cannot name a product.
void TakeCommandLine(const std::vector<std::string>& params);

}  // namespace qel
