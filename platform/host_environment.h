// Building the master environment block from the host environment.
#pragma once

#include <string>
#include <vector>

namespace dos {

// PATH, TEMP and TMP are turned into DOS form through the drive table; a
// COMSPEC is added when the host has none.
void BuildMasterEnvironment(const std::vector<std::string>& hostEnvironment,
                            const std::string& comspec);

}  // namespace dos
