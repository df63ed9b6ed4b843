// "Backup/Delete product archive": the archive attribute cleared over the
// product directory's tree, then the archive backed up and, when it is to be
// made anew, deleted.
#pragma once

#include <string>
#include <string_view>

#include "launcher/product_config.h"

namespace qel {

// Each returns the message that ends the run, or "". Both leave
// launchDirectory current.
std::string ClearArchiveAttributesOf(const ProductConfig& config, std::string_view launchDirectory);
std::string BackupAndDeleteArchiveOf(const ProductConfig& config);

}  // namespace qel
