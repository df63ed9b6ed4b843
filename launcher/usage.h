// The two usage screens.
#pragma once

#include <string>
#include <vector>

namespace qel {

// Ends the process with exit status 255 after the long usage text when there
// is no parameter, or the short one when a parameter asks for help.
void CheckUsage(const std::vector<std::string>& params);

}  // namespace qel
