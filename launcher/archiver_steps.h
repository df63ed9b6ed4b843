// What the steps that run an archiver share: unpacking the product archive
// and packing the product directory back.
#pragma once

#include <string_view>

#include "launcher/archiver_commands.h"
#include "launcher/steps.h"

namespace qel {

// Runs the archiver in the current directory (the product directory), makes
// the launch directory current again and shows the archiver's errorlevel on
// the step line. The run stops when the archiver cannot be run, and with
// `failed` when it ended with an exit code other than 0.
StepOutcome RunArchiver(ProductRun& run, int line, const ArchiverCommand& command,
                        std::string_view failed);

}  // namespace qel
