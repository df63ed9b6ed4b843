// The two clean-up steps: "Delete of remaining files" (every file left in the
// product directory but the archive, once the archive is known to hold them)
// and "Delete of remaining sub-directories" (the emptied ones, bottom up).
#pragma once

#include <string>
#include <string_view>

#include "launcher/product_config.h"

namespace qel {

// Returns the message that ends the run, or "".
std::string DeleteRemainingFilesOf(const ProductConfig& config, std::string_view launchDirectory);
void RemoveRemainingDirectoriesOf(const ProductConfig& config, std::string_view launchDirectory);

}  // namespace qel
