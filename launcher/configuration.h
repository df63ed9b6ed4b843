// Reading QEL.INI into ProductConfig: the common sections, then the product's
// own, every setting checked in a fixed order so that the first unusable one
// stops the run before any file is touched.
#pragma once

#include <string>
#include <string_view>

#include "launcher/product_config.h"

namespace qel {

// Fills everything but the command-line fields of `config`. The current
// directory is the launch directory, which also stands in for a missing TEMP.
// Returns the message of the first failing check, or "" when all pass.
std::string LoadProductConfig(ProductConfig& config, std::string_view launchDirectory);

}  // namespace qel
