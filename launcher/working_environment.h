// "Creating working environment": the starting directory made current and,
// with AddToPath, a private copy of the environment whose PATH also names the
// main program's directory and the product directory.
#pragma once

#include <string_view>

#include "launcher/product_config.h"
#include "platform/dos_string.h"

namespace qel {

// The PATH the main program gets: `path` + ";" + the main program's
// directory, + ";" + the product directory unless that is the same, cut to
// 255 characters.
dos::Text255 ExtendedPath(const ProductConfig& config, std::string_view path);

}  // namespace qel
