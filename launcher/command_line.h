// The launcher's command line: QEL [productname] {/QELFIRSTTIME} {param}...
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_string.h"
#include "settings/product_name.h"

namespace qel {

struct CommandLine {
  dos::ProductNameText ProductName;
  bool FirstTime = false;
  dos::Text255 MainProgramParams;
  // False when the product parameter could not name a file: the name goes
  // into archive paths and section names.
  bool productNameValid = true;
};

// True when a parameter is "-?", "/?" or "?".
bool AsksForHelp(const std::vector<std::string>& params);

CommandLine ParseCommandLine(const std::vector<std::string>& params);

// QELCFG takes the same names.
using settings::IsValidProductName;

}  // namespace qel
